#include <stdio.h>

int main(void) {
    int contador;
    printf("\nIndica donde empieza a contar hasta 100: \n");
    scanf("%d", &contador);
    printf("\n");
    printf("CONTAMOS DESDE EL %d \n", contador);
    while (contador <= 100) {
        printf("%d\n", contador);
        contador--;
    }
    return 0;
}

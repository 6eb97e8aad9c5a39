#include <stdio.h>

int main(void) {
    int contador;
    printf("\nIndica donde empieza a contar hasta 100: \n");
    scanf("%d", &contador);
    while (contador > 100) {
        printf("\nDebes introducir un numero menor que 100");
        printf("\nIndica donde empieza a contar hasta 100: \n");
        scanf("%d", &contador);
    }
    printf("\n");
    printf("CONTAMOS DESDE EL %d \n", contador);
    for (; contador <= 100; contador++) printf("%d\n", contador);
    return 0;
}

#include <stdio.h>

int main(void) {
    int tabla;
    printf("\nIndica el número de la tabla: \n");
    scanf("%d", &tabla);
    printf("\n");
    printf("TABLA DEL %d \n", tabla);
    for (int multiplicador = 1; multiplicador <= 10; multiplicador++)
        printf("%d * %d = %d \n", tabla, multiplicador, tabla * multiplicador);
    return 0;
}

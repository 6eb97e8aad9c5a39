#include <stdio.h>

int main(void) {
    int limite = 100, opcion, actual;
    for (;;) {
        printf("Elige una opción:\n");
        printf("1   -->    Impar\n");
        printf("2   -->    Par\n\n");
        scanf("%d", &opcion);
        if (opcion == 1) {
            actual = 1;
            printf("NÚMEROS IMPARES HASTA 100\n\n");
            break;
        }
        if (opcion == 2) {
            actual = 0;
            printf("NÚMEROS PARES HASTA 100\n\n");
            break;
        }
        printf("\nNo es una opción\n\n");
    }
    while (actual <= limite) {
        printf("%d\n", actual);
        actual += 2;
    }
    return 0;
}

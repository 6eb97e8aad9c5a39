#include <stdio.h>

int main(void) {
    int numero, suma = 0, cantidad = 0;
    float media;
    do {
        printf("\nIntroduce un número donde empieza el conteo de pares: ");
        scanf("%d", &numero);
        suma += numero;
        cantidad++;
    } while (numero % 2 == 0);
    media = (float)suma / (float)cantidad;
    printf("%f ", media);
    return 0;
}

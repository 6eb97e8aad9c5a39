#include <stdio.h>

int main(void) {
    int numero = 0, divisor = 0, noEsPrimo = 0;
    do {
        printf("\nIntroduce un número, si es primo se cerrará el programa: ");
        scanf(" %d", &numero);
        noEsPrimo = numero < 2;
        divisor = 2;
        while (divisor < numero && noEsPrimo != 1) {
            if (numero % divisor == 0) noEsPrimo = 1;
            divisor++;
        }
        if (noEsPrimo == 1) printf("\nEl numero %d no es primo\n", numero);
    } while (noEsPrimo == 1);
    return 0;
}

#include <stdio.h>

int main(void) {
    int primerNumero, segundoNumero, sumaPrimero, sumaSegundo, sonAmigos = 0;
    printf("\nComprueba si dos números son amigos");
    printf("\n###########");
    printf("\n");
    do {
        printf("\nIntroduce un número: ");
        scanf(" %d", &primerNumero);
        printf("\nIntroduce otro número: ");
        scanf(" %d", &segundoNumero);
        if (primerNumero <= 0 || segundoNumero <= 0) {
            printf("\nUno de los dos numeros (o los dos) no es positivo");
            continue;
        }
        sumaPrimero = 0;
        for (int divisor = 1; divisor < primerNumero; divisor++)
            if (primerNumero % divisor == 0) sumaPrimero += divisor;
        sumaSegundo = 0;
        for (int divisor = 1; divisor < segundoNumero; divisor++)
            if (segundoNumero % divisor == 0) sumaSegundo += divisor;
        if (sumaSegundo == primerNumero && sumaPrimero == segundoNumero) {
            sonAmigos = 1;
            printf("\n%d y %d son amigos", primerNumero, segundoNumero);
        } else {
            sonAmigos = 0;
            printf("\n%d y %d no son amigos", primerNumero, segundoNumero);
        }
        printf("\nSus divisores son %d y %d\n", sumaPrimero, sumaSegundo);
    } while (sonAmigos == 0);
    return 0;
}

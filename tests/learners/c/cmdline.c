#include <stdio.h>
#include <stdlib.h>

int main(int argc, char* argv[]) {
    printf("\nHaremos un programa para ver como funcionan los argumentos de entrada del programa");
    printf("\nHemos recibido %d argumentos", argc);
    for (int indice = 0; indice < argc; indice++)
        printf("\nArgumento %d: %s", indice, argv[indice]);
    if (argc <= 2) {
        printf("\nHemos recibido menos argumentos de los esperados, no podemos operar");
        return 1;
    }
    int primerSumando = atoi(argv[1]);
    int segundoSumando = atoi(argv[2]);
    printf("\nLa suma es %d", primerSumando + segundoSumando);
    printf("\n");
    return 0;
}

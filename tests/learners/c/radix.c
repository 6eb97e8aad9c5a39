#include <stdio.h>

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    int numero, digitos[8];
    printf("\nIntroduce un número para mostrar: ");
    scanf("%d", &numero);
    printf("\nEl número en decimal es %d", numero);
    printf("\nEl número en octal es %o", (unsigned)numero);
    printf("\nEl número en hexadecimal es %x", (unsigned)numero);
    printf("\nEl número en binario es ");
    unsigned patron = (unsigned)numero;
    for (int posicion = 7; posicion >= 0; posicion--) {
        digitos[posicion] = (patron & 1) != 0;
        patron = patron / 2;
    }
    for (int posicion = 0; posicion <= 7; posicion++) printf("%d ", digitos[posicion]);
    printf("\n");
    return 0;
}

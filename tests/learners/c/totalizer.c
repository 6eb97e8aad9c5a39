#include <stdio.h>

int main(void) {
    int numero, suma = 0;
    do {
        scanf("%d", &numero);
        suma += numero;
    } while (numero != 0);
    printf("La suma es: %d", suma);
    return 0;
}

#include <stdio.h>

int main(void) {
    int numero, suma = 0;
    scanf("%d", &numero);
    while (numero != 0) {
        suma += numero;
    }
    printf("La suma es: %d", suma);
    return 0;
}

/* The input peer: totalizer's loop with scanf("%d"), the sum kept in 64 bits. */
#include <stdio.h>

int main(void) {
    long long suma = 0;
    int numero;
    while (scanf("%d", &numero) == 1 && numero != 0) suma += numero;
    printf("La suma es: %lld", suma);
    return 0;
}

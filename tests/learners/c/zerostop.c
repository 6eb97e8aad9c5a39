#include <stdio.h>

int main(void) {
    int numero;
    do {
        scanf("%d", &numero);
    } while (numero != 0);
    return 0;
}

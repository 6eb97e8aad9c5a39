#include <stdio.h>

int main(void) {
    int valores[5];
    for (int i = 0; i < 5; i++) {
        printf("\nIntroduce los valores del array: ");
        scanf("%d", &valores[i]);
    }
    for (int i = 0; i < 5; i++) printf("\nLos valores del array son %d", valores[i]);
    printf("\n");
    for (int p = 1; p <= 4; p++) {
        for (int j = 0; j <= 4 - p; j++) {
            if (valores[j] > valores[j + 1]) {
                int aux = valores[j];
                valores[j] = valores[j + 1];
                valores[j + 1] = aux;
            }
        }
    }
    // The í as an editor that saves in Latin-1 writes it: one byte, 0xED.
    printf("\nY el vector ordenado ser\xed" "a: ");
    for (int i = 0; i < 5; i++) printf("\nLos valores del array son %d", valores[i]);
    return 0;
}

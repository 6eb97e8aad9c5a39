#include <stdio.h>

int main(void) {
    int valores[10];
    int repetido;
    for (int i = 0; i < 10; i++) {
        do {
            printf("\nIntroduce un valor al array del elemento %d: ", i);
            scanf("%d", &valores[i]);
            repetido = 0;
            for (int j = 0; j < i; j++) {
                if (valores[j] == valores[i]) {
                    repetido = 1;
                    printf("\nEs un valor repetido, vuelve a intentarlo.");
                }
            }
        } while (repetido == 1);
    }
    printf("\nLos valores del array son:\n");
    for (int i = 0; i < 10; i++) printf("%d ", valores[i]);
    printf("\n");
    return 0;
}

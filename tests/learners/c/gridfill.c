#include <stdio.h>

static void cargar(int matriz[4][3]) {
    for (int f = 0; f < 4; f++) {
        for (int c = 0; c < 3; c++) {
            printf("\nIntroduce el elemento fila %d y columnas %d", f, c);
            scanf("%d", &matriz[f][c]);
        }
    }
}

static void mostrar(int matriz[4][3]) {
    for (int f = 0; f < 4; f++) {
        for (int c = 0; c < 3; c++) printf("%d\t", matriz[f][c]);
        printf("\n");
    }
}

int main(void) {
    int matriz[4][3];
    cargar(matriz);
    mostrar(matriz);
    return 0;
}

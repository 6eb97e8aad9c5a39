#include <stdio.h>

int main(void) {
    int tablero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int fila, columna, jugador = 1, finPartida = 0;
    while (!finPartida) {
        int marca = jugador == 1 ? 1 : 5;
        printf("\n     |\t0\t1\t2\t<< Columna\n");
        printf("_____|____________________________________\n");
        printf("     |\n");
        for (int r = 0; r < 3; r++) {
            printf("  %d  |\t", r);
            for (int c = 0; c < 3; c++) {
                const char* simbolo = tablero[r][c] == 0 ? "-" : tablero[r][c] == 1 ? "X" : "O";
                printf("%s\t", simbolo);
            }
            printf("\n");
        }
        printf("     |\n  ^  |\nFila |\n\n");
        printf("\n ---------------");
        printf(jugador == 1 ? "\n Turno jugador 1" : "\n Turno jugador 2");
        printf("\n ---------------");
        for (;;) {
            printf("\n Elige una fila: ");
            scanf("%d", &fila);
            while (fila < 0 || fila > 2) {
                printf("\nSolo hay filas del 0 al 2.");
                printf("\nVuelve a intentarlo: ");
                scanf("%d", &fila);
            }
            printf(" Elige una columna: ");
            scanf("%d", &columna);
            while (columna < 0 || columna > 2) {
                printf("\nVuelve a intentarlo: ");
                scanf("%d", &columna);
            }
            if (tablero[fila][columna] != 0) {
                printf("\nCasilla ocupada.");
                printf("\nVuelve a intentarlo:\n");
            } else {
                tablero[fila][columna] = marca;
                break;
            }
        }
        int sumas[8];
        for (int i = 0; i < 3; i++) {
            sumas[i] = tablero[i][0] + tablero[i][1] + tablero[i][2];
            sumas[3 + i] = tablero[0][i] + tablero[1][i] + tablero[2][i];
        }
        sumas[6] = tablero[0][0] + tablero[1][1] + tablero[2][2];
        sumas[7] = tablero[0][2] + tablero[1][1] + tablero[2][0];
        int gana1 = 0, gana2 = 0, lleno = 1;
        for (int i = 0; i < 8; i++) {
            if (sumas[i] == 3) gana1 = 1;
            if (sumas[i] == 15) gana2 = 1;
        }
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                if (tablero[r][c] == 0) lleno = 0;
        if (gana1) {
            printf("\n#########################");
            printf("\n#   GANADOR JUGADOR 1   #");
            printf("\n#########################\n");
            finPartida = 1;
        }
        if (gana2) {
            printf("\n#########################");
            printf("\n#   GANADOR JUGADOR 2   #");
            printf("\n#########################\n");
            finPartida = 1;
        }
        if (!gana1 && !gana2 && lleno) {
            printf("\n##############");
            printf("\n#   EMPATE   #");
            printf("\n##############\n");
            finPartida = 1;
        }
        jugador = jugador == 1 ? 2 : 1;
    }
    return 0;
}

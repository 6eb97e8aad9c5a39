#include <stdio.h>

static void mostrarSala(int sala[10][8], const char* titulo) {
    printf("\n------------------------------");
    printf("%s", titulo);
    printf("\n------------------------------\n\n");
    printf("     |\t0\t1\t2\t3\t4\t5\t6\t7\t<< Asiento\n");
    printf("_____|_____________________________________________________________________________\n");
    printf("     |\n");
    for (int r = 0; r < 10; r++) {
        printf("  %d  |\t", r);
        for (int s = 0; s < 8; s++) printf("%c\t", sala[r][s] == 0 ? 'O' : 'X');
        printf("\n");
    }
    printf("     |\n  ^  |\nFila |\n\n");
}

static void leerPosicion(int* fila, int* asiento) {
    scanf("%d", fila);
    while (*fila < 0 || *fila > 9) {
        printf("\nSolo tenemos filas del 0 al 9.\nVuelva a intentarlo: ");
        scanf("%d", fila);
    }
    printf("Número de asiento: ");
    scanf("%d", asiento);
    while (*asiento < 0 || *asiento > 7) {
        printf("\nSolo tenemos asientos del 0 al 7.\nVuelva a intentarlo: ");
        scanf("%d", asiento);
    }
}

int main(void) {
    int sala[10][8] = {{0}};
    int opcion, fila, asiento;
    float recaudacion;
    const float precioEntrada = 5.5f;
    mostrarSala(sala, "\n|  Estado inicial de la sala  |");
    do {
        printf("\n++++++++++++++\n+    MENÚ    +\n++++++++++++++");
        printf("\n1 Comprar entrada.");
        printf("\n2 Mostrar la ocupación de la sala.");
        printf("\n3 Devolver entrada");
        printf("\n4 Calcular recaudación de la sala.");
        printf("\n0 Salir\n");
        printf("\nIntroduce una opción reseñada: ");
        scanf("%d", &opcion);
        switch (opcion) {
            case 0:
                break;
            case 1:
                printf("\nPara reservar un asiento necesitamos:\nNúmero de fila: ");
                leerPosicion(&fila, &asiento);
                if (sala[fila][asiento] == 1) {
                    printf("\n****************************************");
                    printf("\nLo sentimos, este lugar ya está ocupado.");
                    printf("\n****************************************\n");
                } else {
                    sala[fila][asiento] = 1;
                    printf("\n*****************************************");
                    printf("\nSu reserva se ha efectuado correctamente.");
                    printf("\n¡GRACIAS POR SU COMPRA!");
                    printf("\n*****************************************\n");
                }
                break;
            case 2:
                mostrarSala(sala, "\n|  Estado actual de la sala  |");
                break;
            case 3:
                printf(
                    "\nPara devolver una entrada necesitamos su ubicación en la sala:\nNúmero de "
                    "fila: ");
                leerPosicion(&fila, &asiento);
                if (sala[fila][asiento] == 0) {
                    printf("\n***********************************");
                    printf("\nLo sentimos, este lugar está libre,\nno puede ser su liberado.");
                    printf("\n***********************************\n");
                } else {
                    sala[fila][asiento] = 0;
                    printf("\n*******************************************");
                    printf("\nSu reserva ha sido cancelada correctamente.");
                    printf("\n¡HASTA PRONTO!");
                    printf("\n*******************************************\n");
                }
                break;
            case 4:
                recaudacion = 0;
                for (int r = 0; r < 10; r++)
                    for (int s = 0; s < 8; s++)
                        if (sala[r][s] == 1) recaudacion += precioEntrada;
                printf("\n***********************************************");
                printf("\nLa sala lleva recaudado un total de %.2f euros.", recaudacion);
                printf("\n***********************************************\n");
                break;
            default:
                printf("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n\n");
        }
    } while (opcion != 0);
    return 0;
}

#include <stdio.h>
#include <string.h>

struct Plaza {
    int ocupada;
    char matricula[10];
    char modelo[100];
};

int main(void) {
    struct Plaza plazas[45] = {{0}};
    int ocupadas, libres, opcion;
    do {
        printf("\nMenú");
        printf("\n1 Introducir un coche.");
        printf("\n2 Mostrar información de las plazas.");
        printf("\n3 Introduce una matrícula para saber si está el coche en el garaje.");
        printf("\n0 Salir\n");
        printf("\nIntroduce una opción reseñada: ");
        scanf("%d", &opcion);
        if (opcion == 1) {
            ocupadas = 0;
            for (int i = 0; i < 45; i++)
                if (plazas[i].ocupada == 1) ocupadas++;
            if (ocupadas == 45) {
                printf("\nEste garaje estA completo");
            } else {
                int i = 0;
                while (plazas[i].ocupada == 1) i++;
                printf("\n Introduce la matricula del coche:  ");
                scanf("%9s", plazas[i].matricula);
                plazas[i].ocupada = 1;
            }
        } else if (opcion == 2) {
            printf("\n####################");
            printf("\nOCUPACIÓN DEL GARAJE");
            printf("\n####################\n");
            libres = 0;
            ocupadas = 0;
            for (int i = 0; i < 45; i++) {
                if (plazas[i].ocupada == 0) {
                    printf("\nPlaza %d -> libre", i);
                    libres++;
                } else {
                    printf("\nPlaza %d -< ocupada matricula: %s, modelo: %s", i,
                           plazas[i].matricula, plazas[i].modelo);
                    ocupadas++;
                }
            }
            printf("\nLibres: %d Ocupadas: %d", libres, ocupadas);
        } else if (opcion == 3) {
            char buscada[10];
            int encontrada = 0;
            printf("\n Introduce la matrícula a buscar:  ");
            scanf("%9s", buscada);
            for (int i = 0; i < 45; i++) {
                if (plazas[i].ocupada == 1 && strcmp(plazas[i].matricula, buscada) == 0) {
                    printf("\nEl coche con matrícula %s está en la plaza %d", plazas[i].matricula,
                           i);
                    encontrada = 1;
                }
            }
            if (!encontrada) printf("\nEl coche con matrícula %s no está en el garaje", buscada);
        } else if (opcion != 0) {
            printf("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n\n");
        }
    } while (opcion != 0);
    return 0;
}

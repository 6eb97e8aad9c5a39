#include <stdio.h>

struct Contacto {
    char nombre[60];
    char telefono[16];
    int edad;
};

int main(void) {
    struct Contacto agenda[3] = {{"", "", 0}, {"", "", 0}, {"", "", 0}};
    int opcion;
    do {
        printf("\n1 Menú");
        printf("\n1 Cargar agenda");
        printf("\n2 Mostrar agenda");
        printf("\n0 Salir\n");
        printf("\nIntroduce una opción reseñada: ");
        scanf("%d", &opcion);
        switch (opcion) {
            case 0:
                break;
            case 1:
                for (int i = 0; i < 3; i++) {
                    printf("\nIntroduce el nombre del contacto %d", i);
                    scanf("%59s", agenda[i].nombre);
                    printf("\nIntroduce teléfono del contacto %d", i);
                    scanf("%15s", agenda[i].telefono);
                    printf("\nIntroduce la edad del contacto %d", i);
                    scanf("%d", &agenda[i].edad);
                }
                break;
            case 2:
                for (int i = 0; i < 3; i++)
                    printf(
                        "El contacto %d se llama %s, su numero de teléfono es %s y tiene %d años",
                        i, agenda[i].nombre, agenda[i].telefono, agenda[i].edad);
                break;
            default:
                printf("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n\n");
        }
    } while (opcion != 0);
    return 0;
}

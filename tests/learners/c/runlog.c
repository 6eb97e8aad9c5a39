#include <stdio.h>

static void opcion2(int kmSemana[8]) {
    int dia;
    for (;;) {
        printf("\nDime el día del que quieres saber los km: ");
        scanf("%d", &dia);
        if (dia > 0 && dia <= 7) break;
        printf("\nPájaro, ese valor no es correcto,  tiene que ser entre 1 y 7 inclusive");
    }
    printf("\n##################################\n");
    switch (dia) {
        case 1:
            printf("\nEl lunes hiciste %d km \t\t:)\n", kmSemana[1]);
            break;
        case 2:
            printf("\nEl martes hiciste %d km \t:)\n", kmSemana[2]);
            break;
        case 3:
            printf("\nEl miércoles hiciste %d km \t:)\n", kmSemana[3]);
            break;
        case 4:
            printf("\nEl jueves hiciste %d km \t:)\n", kmSemana[4]);
            break;
        case 5:
            printf("\nEl viernes hiciste %d km \t:)\n", kmSemana[5]);
            break;
        case 6:
            printf("\nEl sábado hiciste %d km \t:)\n", kmSemana[6]);
            break;
        case 7:
            printf("\nEl domingo hiciste %d km \t:)\n", kmSemana[7]);
            break;
    }
    printf("\n##################################\n");
}

static int opcion4(int kmSemana[8]) {
    int total = 0;
    for (int d = 1; d <= 7; d++) total += kmSemana[d];
    return total;
}

int main(void) {
    int kmSemana[8];
    int opcion, kmUmbral, totalKm = 0;
    float mediaKm;
    printf("\n_____________\n\n¡HOLA BORLAN!\n_____________\n");
    printf("\nIntroduce los km de esta semana: \n");
    for (int d = 1; d <= 7; d++) {
        printf("Día %d: ", d);
        scanf("%d", &kmSemana[d]);
    }
    printf("\n");
    do {
        printf("\n+++++++++++++++++\n+\tMENÚ\t+\n+++++++++++++++++\n");
        printf(
            "\n1 Mostrar la información de todos los días y todos los kilómetros recorridos cada "
            "día.");
        printf("\n2 Mostrar los km recorridos un día concreto.");
        printf("\n3 Mostrar los días que se han superado x km");
        printf("\n4 Mostrar el número de kms recorridos en total durante la semana.");
        printf("\n5 Mostrar la media de kms por día durante la semana.");
        printf("\n6 Salir\n");
        printf("\nIntroduce una opción del 1 al 6: ");
        scanf("%d", &opcion);
        switch (opcion) {
            case 1:
                printf("\n##################################################\n");
                printf("\nLos km recorridos esta semana son: \n");
                printf("L\tM\tX\tJ\tV\tS\tD\n");
                for (int d = 1; d <= 7; d++) printf("%d\t", kmSemana[d]);
                printf("\n\n##################################################\n");
                break;
            case 2:
                opcion2(kmSemana);
                break;
            case 3:
                printf("\nDime cuantos km quieres saber si has superado: ");
                scanf("%d", &kmUmbral);
                printf("\n######################\n");
                printf("\nSuperaste los %d km:", kmUmbral);
                for (int d = 1; d <= 7; d++)
                    if (kmSemana[d] >= kmUmbral)
                        printf("\n - El dia %d con %d km.", d, kmSemana[d]);
                printf("\n\n######################\n");
                break;
            case 4:
                totalKm = opcion4(kmSemana);
                printf("\n######################\n");
                printf("\nEsta semana has hecho %d km.\n\n!ENHORABUENA BORLAN! ", totalKm);
                printf("\n\n######################\n");
                break;
            case 5:
                totalKm = opcion4(kmSemana);
                mediaKm = (float)totalKm / 7.0f;
                printf("\n######################\n");
                printf("\nEsta semana tienes %.2f km de media.\n\n!ERES UN CRACK BORLAN! ",
                       mediaKm);
                printf("\n\n######################\n");
                break;
            case 6:
                printf("\nAdios Borlan!");
                break;
            default:
                printf("\nNo es un valor correcto\n\n");
        }
    } while (opcion != 6);
    return 0;
}

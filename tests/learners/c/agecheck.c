#include <stdio.h>

int main(void) {
    int edad;
    printf("\nDime tu edad: ");
    if (scanf("%d", &edad) != 1) {
        printf("\nHas introducido un valor no numérico\n\n");
        return 0;
    }
    if (edad > 17 && edad <= 98)
        printf("\nCon %d años eres mayor de edad.\n\n", edad);
    else if (edad <= 17 && edad > 0)
        printf("\nCon %d años eres menor de edad.\n\n", edad);
    else if (edad > 98 && edad <= 124)
        printf("\nQue longevo eres con %d años\n\n", edad);
    else if (edad > 124)
        printf("\nDesde de ser inmortal con %d años\n\n", edad);
    else
        printf("\nHas introducido un valor que no está dentro de los casos esperados\n\n");
    return 0;
}

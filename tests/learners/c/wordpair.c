#include <stdio.h>
#include <string.h>

int main(void) {
    char cadena1[100], cadena2[100];
    int longitud;
    printf("\nIntroduce la primera cadena: ");
    scanf("%99s", cadena1);
    printf("\nIntroduce la segunda cadena: ");
    scanf("%99s", cadena2);
    printf("\n");
    printf("\n###################\nMostrar las cadenas\n###################");
    printf("\nCadena 1: %s", cadena1);
    printf("\nCadena 2: %s", cadena2);
    printf("\n");
    printf("\n#######################\nLongitud de las cadenas\n#######################");
    longitud = (int)strlen(cadena1);
    printf("\nLa Cadena 1 mide: %d", longitud);
    longitud = (int)strlen(cadena2);
    printf("\nLa Cadena 2 mide: %d", longitud);
    printf("\n");
    printf("\n####################\nComparar las cadenas\n####################");
    int comparacion = strcmp(cadena1, cadena2);
    if (comparacion == 0) {
        printf("\n Las cadenas son iguales");
    } else {
        printf("\n Las cadenas no son iguales. ");
        if (comparacion < 0)
            printf("La Cadena 1 \"%s\" es alfabeticamente anterior a cadena2 \"%s\"", cadena1,
                   cadena2);
        else
            printf("La Cadena 2 \"%s\" es alfabeticamente anterior a cadena 1 \"%s\"", cadena2,
                   cadena1);
    }
    printf("\n");
    printf(
        "\n##########################################\nCopio la cadena 1 en la cadena 2 y "
        "muestro\n##########################################");
    strcpy(cadena2, cadena1);
    printf("\nCadena 1: %s", cadena1);
    printf("\nCadena 2: %s", cadena2);
    printf("\n\n");
    return 0;
}

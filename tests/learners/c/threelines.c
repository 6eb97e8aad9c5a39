#include <stdio.h>
#include <string.h>

int main(void) {
    char cadena1[50] = "", cadena2[50] = "", cadena3[50] = "";
    printf("\nIntroduce la primera cadena: ");
    scanf("%49s", cadena1);
    printf("\nIntroduce la segunda cadena: ");
    if (fgets(cadena2, sizeof cadena2, stdin) != NULL) cadena2[strcspn(cadena2, "\n")] = '\0';
    printf("\nintroduce la tercera cadena: ");
    scanf("%49[^\n]", cadena3);
    printf("\n-----------");
    printf("\nCadena 1: %s", cadena1);
    printf("\nCadena 2: %s", cadena2);
    printf("\nCadena 3: %s", cadena3);
    printf("\n");
    return 0;
}

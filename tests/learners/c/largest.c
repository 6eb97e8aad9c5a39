#include <stdio.h>

int main(void) {
    int primerNumero, segundoNumero, tercerNumero;
    printf("\nIntroduce un número entero: ");
    scanf("%d", &primerNumero);
    printf("\nIntroduce el segundo número entero: ");
    scanf("%d", &segundoNumero);
    printf("\nIntroduce el tercer número entero: ");
    scanf("%d", &tercerNumero);
    if (primerNumero > segundoNumero && primerNumero > tercerNumero)
        printf("\nEl primer número introducido es el mayor: %d\n\n", primerNumero);
    else if (segundoNumero > primerNumero && segundoNumero > tercerNumero)
        printf("\nEl segundo número introducido es el mayor: %d\n\n", segundoNumero);
    else if (tercerNumero > primerNumero && tercerNumero > segundoNumero)
        printf("\nEl tercer número introducido es el mayor: %d\n\n", tercerNumero);
    else
        printf("\nHas repetido alguno de los numeros\n");
    return 0;
}

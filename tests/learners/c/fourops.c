#include <stdio.h>

int main(void) {
    float primerValor, segundoValor;
    printf("\nIntroduce un numero entero: ");
    scanf("%f", &primerValor);
    printf("\nIntroduce el segundo numero entero: ");
    scanf("%f", &segundoValor);
    float suma = segundoValor + primerValor;
    float resta = primerValor - segundoValor;
    float producto = segundoValor * primerValor;
    float cociente = primerValor / segundoValor;
    printf("\nLa suma de los valores introducidos da un resultado de: %.0f", suma);
    printf("\nLa resta de los valores introducidos da un resultado de: %.0f", resta);
    printf("\nLa multiplicación de los valores introducidos da un resultado de: %.0f", producto);
    if (segundoValor == 0)
        printf("\nLa división de los valores introducidos no se puede hacer: el divisor es 0\n\n");
    else
        printf("\nLa división de los valores introducidos da un resultado de: %.4f\n\n", cociente);
    return 0;
}

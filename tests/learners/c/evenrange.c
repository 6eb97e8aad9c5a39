#include <stdio.h>

int main(void) {
    int inicio, fin, menor, mayor;
    printf("\nIntroduce un número donde empieza el conteo de pares: ");
    scanf("%d", &inicio);
    printf("\nIntroduce un número para finalizar el conteo de pares: ");
    scanf("%d", &fin);
    if (inicio < fin) {
        menor = inicio;
        mayor = fin;
    } else {
        menor = fin;
        mayor = inicio;
    }
    for (int contador = menor; contador <= mayor; contador++)
        if ((contador & 1) == 0) printf("%d ", contador);
    return 0;
}

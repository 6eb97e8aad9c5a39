#include <stdio.h>

int main(void) {
    int veces;
    printf("\nIntroduce un número entero: \n");
    scanf("%d", &veces);
    for (int contador = 1; contador <= veces; contador++) printf("\nhola\n");
    return 1;
}

/* The start-up and memory peer: intake's dialogue with stdio, linked dynamically. */
#include <stdio.h>

int main(void) {
    int first = 23, second = 56, third = 0;
    printf("\nIntroduce un numero entero: ");
    fflush(stdout);
    if (scanf("%d", &third) != 1) third = 0;
    printf("\nLas variables tienen un valor de:");
    printf("\n- Numero1: %d\n- Numero2: %d\n- Numero3: %d\n", first, second, third);
    return 0;
}

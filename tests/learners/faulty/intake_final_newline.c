#include <stdio.h>

int main(void) {
    int numero1 = 23, numero2 = 56, numero3;
    printf("\nIntroduce un numero entero: ");
    scanf("%d", &numero3);
    printf("\nLas variables tienen un valor de:");
    printf("\n- Numero1: %d\n- Numero2: %d\n- Numero3: %d", numero1, numero2, numero3);
    return 0;
}

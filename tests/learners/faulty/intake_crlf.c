#include <stdio.h>

int main(void) {
    int numero1 = 23, numero2 = 56, numero3;
    printf("\nIntroduce un numero entero: ");
    scanf("%d", &numero3);
    printf("\nLas variables tienen un valor de:");
    printf("\r\n- Numero1: %d\r\n- Numero2: %d\r\n- Numero3: %d\r\n", numero1, numero2, numero3);
    return 0;
}

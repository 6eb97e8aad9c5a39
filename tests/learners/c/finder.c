#include <stdio.h>

int main(void) {
    int valores[10];
    int buscado, posEncontrada = 0, indiceBorrar;
    printf("\nVamos a cargar un array de %d posiciones: \n", 10);
    for (int i = 0; i < 10; i++) {
        printf("\nIntroduce valor para el array: ");
        scanf("%d", &valores[i]);
    }
    printf("\nLos valores del array son:\n");
    for (int i = 0; i < 10; i++) printf("%d ", valores[i]);
    printf("\n");
    printf("\nDame un número para buscar:  ");
    scanf("%d", &buscado);
    for (int i = 0; i < 10; i++)
        if (valores[i] == buscado) posEncontrada = i + 1;
    if (posEncontrada == 0)
        printf("\nEl número %d no está en el array.", buscado);
    else
        printf("\nEl número %d está en el array en la posición %d.", buscado, posEncontrada);
    printf("\n");
    indiceBorrar = -1;
    for (int i = 0; i < 10; i++)
        if (valores[i] == buscado) indiceBorrar = i;
    if (indiceBorrar == -1) {
        printf("\nEl elemento que quieres no está");
    } else {
        for (int i = indiceBorrar; i < 9; i++) valores[i] = valores[i + 1];
        printf("\nElemento eliminado");
        valores[9] = 0;
        printf("\nLos valores actuales del array son:\n");
        for (int i = 0; i < 10; i++) printf("%d ", valores[i]);
    }
    printf("\n");
    return 0;
}

/* Five numbers, shown as typed and then sorted by selection. */
#include <stdio.h>

#define CUANTOS 5

static void mostrar(const int* lista, int n) {
    int k = 0;
    while (k < n) {
        printf("\nLos valores del array son %d", lista[k]);
        ++k;
    }
}

static int posicion_del_menor(const int* lista, int desde, int n) {
    int menor = desde;
    for (int k = desde + 1; k < n; ++k)
        if (lista[k] < lista[menor]) menor = k;
    return menor;
}

int main(void) {
    int numeros[CUANTOS];
    int leidos = 0;
    do {
        printf("\nIntroduce los valores del array: ");
        scanf("%d", numeros + leidos);
        leidos = leidos + 1;
    } while (leidos < CUANTOS);
    mostrar(numeros, CUANTOS);
    puts("");
    for (int hueco = 0; hueco < CUANTOS - 1; ++hueco) {
        int elegido = posicion_del_menor(numeros, hueco, CUANTOS);
        int guardado = numeros[hueco];
        numeros[hueco] = numeros[elegido];
        numeros[elegido] = guardado;
    }
    printf("\nY el vector ordenado sería: ");
    mostrar(numeros, CUANTOS);
    return 0;
}

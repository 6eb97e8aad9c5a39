/* What the page's checks cost: a learner's kind of work through pointers (a sort by
   pointer arithmetic, a list walked, a division in the loop), a few hundred ms. */
#include <stdio.h>
#include <stdlib.h>

struct nodo {
    int valor;
    struct nodo* siguiente;
};

static void ordenar(int* v, int n) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j + 1 < n - i; j++)
            if (*(v + j) > *(v + j + 1)) {
                int t = *(v + j);
                *(v + j) = *(v + j + 1);
                *(v + j + 1) = t;
            }
}

int main(void) {
    int n = 20000;
    int* v = malloc(n * sizeof *v);
    for (int i = 0; i < n; i++) v[i] = (i * 7919) % 10007;
    ordenar(v, n);
    struct nodo* lista = NULL;
    for (int i = 0; i < 2000; i++) {
        struct nodo* x = malloc(sizeof *x);
        x->valor = i;
        x->siguiente = lista;
        lista = x;
    }
    long suma = 0;
    for (int k = 0; k < 40000; k++)
        for (struct nodo* p = lista; p; p = p->siguiente) suma += p->valor / (k + 1);
    printf("%d %ld\n", v[n / 2], suma);
    return 0;
}

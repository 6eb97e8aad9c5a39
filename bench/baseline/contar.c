/* The output peer: countup's count written with printf("%d\n"), start read with scanf. */
#include <stdio.h>

int main(void) {
    int contador = 0;
    if (scanf("%d", &contador) != 1) return 1;
    for (; contador <= 100; contador++) printf("%d\n", contador);
    return 0;
}

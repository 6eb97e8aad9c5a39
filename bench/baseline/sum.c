/* The input peer: totalizer's loop with scanf("%d"), the sum kept in 64 bits. */
#include <stdio.h>

int main(void) {
    long long sum = 0;
    int number;
    while (scanf("%d", &number) == 1 && number != 0) sum += number;
    printf("La suma es: %lld", sum);
    return 0;
}

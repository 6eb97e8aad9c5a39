/* The output peer: countup's count written with printf("%d\n"), its start read with scanf. */
#include <stdio.h>

int main(void) {
    int counter = 0;
    if (scanf("%d", &counter) != 1) return 1;
    for (; counter <= 100; counter++) printf("%d\n", counter);
    return 0;
}

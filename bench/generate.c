/* generate: writes COUNT seeded non-zero integers, one a line, then 0.
 *
 *   generate SEED COUNT > file
 *
 * Each number has 1 to 10 digits (the digit count uniform, so short and long numbers
 * both matter), a random sign, and stays inside the signed 32-bit range. splitmix64
 * keeps the file the same for the same seed on every machine. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state;

static uint64_t next(void) {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: generate SEED COUNT\n");
        return 2;
    }
    state = strtoull(argv[1], NULL, 10);
    const long long count = strtoll(argv[2], NULL, 10);
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (long long i = 0; i < count; i++) {
        const int digits = 1 + (int)(next() % 10);
        uint64_t low = 1;
        for (int c = 1; c < digits; c++) low *= 10;
        uint64_t high = low * 10 - 1;
        if (high > 2147483647u) high = 2147483647u;
        const uint64_t value = low + next() % (high - low + 1);
        printf(next() & 1 ? "-%llu\n" : "%llu\n", (unsigned long long)value);
    }
    printf("0\n");
    return fflush(stdout) == 0 ? 0 : 1;
}

/* generar: writes COUNT seeded non-zero integers, one a line, then 0.
 *
 *   generar SEED COUNT > file
 *
 * Each number has 1 to 10 digits (the digit count uniform, so short and long numbers
 * both matter), a random sign, and stays inside the signed 32-bit range. splitmix64
 * keeps the file the same for the same seed on every machine. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t estado;

static uint64_t siguiente(void) {
    uint64_t z = (estado += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: generar SEED COUNT\n");
        return 2;
    }
    estado = strtoull(argv[1], NULL, 10);
    const long long cuantos = strtoll(argv[2], NULL, 10);
    static char bufer[1 << 16];
    setvbuf(stdout, bufer, _IOFBF, sizeof bufer);
    for (long long i = 0; i < cuantos; i++) {
        const int cifras = 1 + (int)(siguiente() % 10);
        uint64_t desde = 1;
        for (int c = 1; c < cifras; c++) desde *= 10;
        uint64_t hasta = desde * 10 - 1;
        if (hasta > 2147483647u) hasta = 2147483647u;
        const uint64_t valor = desde + siguiente() % (hasta - desde + 1);
        printf(siguiente() & 1 ? "-%llu\n" : "%llu\n", (unsigned long long)valor);
    }
    printf("0\n");
    return fflush(stdout) == 0 ? 0 : 1;
}

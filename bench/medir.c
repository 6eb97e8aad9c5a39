/* medir: runs commands side by side and reports, for each, its wall times and its peak
 * resident memory.
 *
 *   medir RUNS WARMUP --- IN OUT PROGRAM ARGS... --- IN OUT PROGRAM ARGS... ...
 *
 * Every command gets IN as its standard input and OUT as its standard output (opened for
 * writing, truncated). The commands take turns: one warm-up round per WARMUP, then RUNS
 * rounds, each running every command once, so that a slow spell of the machine hits them
 * all alike. For each command one line is printed:
 *
 *   median_ns min_ns max_ns maxrss_kb failures
 *
 * maxrss_kb is the largest ru_maxrss the kernel reported for its runs (wait4), failures
 * the number of runs that did not exit with status 0.
 *
 * The driver is linked statically and allocates little: a child's ru_maxrss starts from
 * the memory of the process that started it, so the driver must stay smaller than
 * anything it measures. Children are started with posix_spawn (a vfork-like clone), the
 * cheapest way to start a process, which matters for the start-up row of 1,000 runs. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

enum { MAX_COMANDOS = 64, MAX_RONDAS = 100000 };

struct comando {
    const char *entrada;
    const char *salida;
    char **argv;
    int64_t *tiempos;
    long maxrss;
    int fallos;
};

static int64_t ahora(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int comparar(const void *a, const void *b) {
    int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return (x > y) - (x < y);
}

/* Runs one command once; its wall time in ns, or -1 when it could not be started. */
static int64_t ejecutar(struct comando *c) {
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, c->entrada, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, c->salida, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int64_t inicio = ahora();
    const int error = posix_spawnp(&pid, c->argv[0], &acciones, NULL, c->argv, environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (error != 0) {
        fprintf(stderr, "medir: %s: %s\n", c->argv[0], strerror(error));
        return -1;
    }
    int estado;
    struct rusage uso;
    while (wait4(pid, &estado, 0, &uso) < 0) {
        if (errno != EINTR) {
            perror("medir: wait4");
            return -1;
        }
    }
    const int64_t fin = ahora();
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) c->fallos++;
    if (uso.ru_maxrss > c->maxrss) c->maxrss = uso.ru_maxrss;
    return fin - inicio;
}

int main(int argc, char **argv) {
    if (argc < 4 || strcmp(argv[3], "---") != 0) {
        fprintf(stderr, "usage: medir RUNS WARMUP --- IN OUT PROGRAM ARGS... [--- ...]\n");
        return 2;
    }
    const long rondas = strtol(argv[1], NULL, 10);
    const long previas = strtol(argv[2], NULL, 10);
    if (rondas < 1 || rondas > MAX_RONDAS || previas < 0) {
        fprintf(stderr, "medir: RUNS must be 1..%d, WARMUP 0 or more\n", MAX_RONDAS);
        return 2;
    }
    struct comando comandos[MAX_COMANDOS];
    int n = 0;
    for (int i = 3; i < argc;) {
        /* argv[i] is "---": the command runs up to the next "---" or the end. */
        int j = i + 1;
        while (j < argc && strcmp(argv[j], "---") != 0) j++;
        if (j - i < 4 || n == MAX_COMANDOS) {
            fprintf(stderr, "medir: each command needs IN OUT PROGRAM (at most %d commands)\n",
                    MAX_COMANDOS);
            return 2;
        }
        struct comando *c = &comandos[n++];
        c->entrada = argv[i + 1];
        c->salida = argv[i + 2];
        c->argv = &argv[i + 3];
        c->tiempos = malloc((size_t)rondas * sizeof *c->tiempos);
        c->maxrss = 0;
        c->fallos = 0;
        if (c->tiempos == NULL) return 2;
        if (j < argc) argv[j] = NULL; /* ends this command's argv */
        i = j;
    }
    for (long r = 0; r < previas; r++)
        for (int k = 0; k < n; k++)
            if (ejecutar(&comandos[k]) < 0) return 1;
    for (long r = 0; r < rondas; r++)
        for (int k = 0; k < n; k++)
            if ((comandos[k].tiempos[r] = ejecutar(&comandos[k])) < 0) return 1;
    for (int k = 0; k < n; k++) {
        struct comando *c = &comandos[k];
        qsort(c->tiempos, (size_t)rondas, sizeof *c->tiempos, comparar);
        /* The median of an even count is the mean of the two middle runs. */
        const int64_t mediana = (c->tiempos[(rondas - 1) / 2] + c->tiempos[rondas / 2]) / 2;
        printf("%lld %lld %lld %ld %d\n", (long long)mediana, (long long)c->tiempos[0],
               (long long)c->tiempos[rondas - 1], c->maxrss, c->fallos);
    }
    return 0;
}

/* measure: runs commands side by side and reports, for each, its wall times and its peak
 * resident memory.
 *
 *   measure RUNS WARMUP --- IN OUT PROGRAM ARGS... --- IN OUT PROGRAM ARGS... ...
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

extern char** environ;

enum { MAX_COMMANDS = 64, MAX_ROUNDS = 100000 };

struct command {
    const char* input;
    const char* output;
    char** argv;
    int64_t* times;
    long maxrss;
    int failures;
};

static int64_t now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int compare(const void* a, const void* b) {
    int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
    return (x > y) - (x < y);
}

/* Runs one command once; its wall time in ns, or -1 when it could not be started. */
static int64_t run(struct command* c) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, c->input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, c->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int64_t start = now();
    const int error = posix_spawnp(&pid, c->argv[0], &actions, NULL, c->argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "measure: %s: %s\n", c->argv[0], strerror(error));
        return -1;
    }
    int status;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("measure: wait4");
            return -1;
        }
    }
    const int64_t end = now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) c->failures++;
    if (usage.ru_maxrss > c->maxrss) c->maxrss = usage.ru_maxrss;
    return end - start;
}

int main(int argc, char** argv) {
    if (argc < 4 || strcmp(argv[3], "---") != 0) {
        fprintf(stderr, "usage: measure RUNS WARMUP --- IN OUT PROGRAM ARGS... [--- ...]\n");
        return 2;
    }
    const long rounds = strtol(argv[1], NULL, 10);
    const long warmup = strtol(argv[2], NULL, 10);
    if (rounds < 1 || rounds > MAX_ROUNDS || warmup < 0) {
        fprintf(stderr, "measure: RUNS must be 1..%d, WARMUP 0 or more\n", MAX_ROUNDS);
        return 2;
    }
    struct command commands[MAX_COMMANDS];
    int n = 0;
    for (int i = 3; i < argc;) {
        /* argv[i] is "---": the command runs up to the next "---" or the end. */
        int j = i + 1;
        while (j < argc && strcmp(argv[j], "---") != 0) j++;
        if (j - i < 4 || n == MAX_COMMANDS) {
            fprintf(stderr, "measure: each command needs IN OUT PROGRAM (at most %d commands)\n",
                    MAX_COMMANDS);
            return 2;
        }
        struct command* c = &commands[n++];
        c->input = argv[i + 1];
        c->output = argv[i + 2];
        c->argv = &argv[i + 3];
        c->times = malloc((size_t)rounds * sizeof *c->times);
        c->maxrss = 0;
        c->failures = 0;
        if (c->times == NULL) return 2;
        if (j < argc) argv[j] = NULL; /* ends this command's argv */
        i = j;
    }
    for (long r = 0; r < warmup; r++)
        for (int k = 0; k < n; k++)
            if (run(&commands[k]) < 0) return 1;
    for (long r = 0; r < rounds; r++)
        for (int k = 0; k < n; k++)
            if ((commands[k].times[r] = run(&commands[k])) < 0) return 1;
    for (int k = 0; k < n; k++) {
        struct command* c = &commands[k];
        qsort(c->times, (size_t)rounds, sizeof *c->times, compare);
        /* The median of an even count is the mean of the two middle runs. */
        const int64_t median = (c->times[(rounds - 1) / 2] + c->times[rounds / 2]) / 2;
        printf("%lld %lld %lld %ld %d\n", (long long)median, (long long)c->times[0],
               (long long)c->times[rounds - 1], c->maxrss, c->failures);
    }
    return 0;
}

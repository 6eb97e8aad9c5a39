// In-process timing of what the output and input rows spend their time on: writing
// integers with escribir("%d\n") and reading them with leerEntero(), each beside its C
// peer (printf and scanf on a fully buffered stream) and the bare conversion
// (std::to_chars, std::from_chars on memory) as the floor.
//
// Standard output is /dev/null while the benchmarks run (the console writes there) and
// the report goes to the terminal's descriptor. Standard input is a pipe that a thread
// keeps full with the same block of numbers, so reads never reach an end of input.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <thread>

#include "console/console.hpp"

namespace {

// Numbers of 1 to 10 digits, both signs, none of them 0: like the input row's.
constexpr int cuantos = 4096;
struct Muestra {
    std::int32_t valores[cuantos];
    char texto[cuantos * 12];
    std::size_t longitud;
};

Muestra crearMuestra() {
    Muestra m{};
    std::uint64_t estado = 88172645463325252u;
    for (int i = 0; i < cuantos; ++i) {
        estado ^= estado << 13;
        estado ^= estado >> 7;
        estado ^= estado << 17;
        const int cifras = 1 + static_cast<int>(estado % 10);
        std::int64_t desde = 1;
        for (int c = 1; c < cifras; ++c) desde *= 10;
        const std::int64_t hasta = std::min<std::int64_t>(desde * 10 - 1, 2147483647);
        std::int64_t valor =
            desde + static_cast<std::int64_t>((estado >> 8) %
                                              static_cast<std::uint64_t>(hasta - desde + 1));
        if ((estado >> 40) & 1) valor = -valor;
        m.valores[i] = static_cast<std::int32_t>(valor);
        const auto r = std::to_chars(m.texto + m.longitud, m.texto + sizeof m.texto, m.valores[i]);
        m.longitud = static_cast<std::size_t>(r.ptr - m.texto);
        m.texto[m.longitud++] = '\n';
    }
    return m;
}

const Muestra muestra = crearMuestra();

// A pipe whose writing end a detached thread keeps full of the sample text.
int tuberiaLlena() {
    int extremos[2];
    if (pipe(extremos) != 0) std::abort();
    std::thread([fd = extremos[1]] {
        for (;;) {
            const char* p = muestra.texto;
            std::size_t n = muestra.longitud;
            while (n > 0) {
                const ssize_t escrito = write(fd, p, n);
                if (escrito <= 0) return;
                p += escrito;
                n -= static_cast<std::size_t>(escrito);
            }
        }
    }).detach();
    return extremos[0];
}

void escribirEnteros(benchmark::State& estado) {
    int i = 0;
    for (auto _ : estado) {
        consola::escribir("%d\n", muestra.valores[i]);
        i = (i + 1) % cuantos;
    }
}
BENCHMARK(escribirEnteros);

void printfEnteros(benchmark::State& estado) {
    std::FILE* nulo = std::fopen("/dev/null", "w");
    static char bufer[1 << 16];
    std::setvbuf(nulo, bufer, _IOFBF, sizeof bufer);
    int i = 0;
    for (auto _ : estado) {
        std::fprintf(nulo, "%d\n", muestra.valores[i]);
        i = (i + 1) % cuantos;
    }
    std::fclose(nulo);
}
BENCHMARK(printfEnteros);

void toCharsEnteros(benchmark::State& estado) {
    char texto[16];
    int i = 0;
    for (auto _ : estado) {
        auto r = std::to_chars(texto, texto + sizeof texto, muestra.valores[i]);
        benchmark::DoNotOptimize(r.ptr);
        i = (i + 1) % cuantos;
    }
}
BENCHMARK(toCharsEnteros);

void leerEnteros(benchmark::State& estado) {
    for (auto _ : estado) benchmark::DoNotOptimize(consola::leerEntero());
}
BENCHMARK(leerEnteros);

void scanfEnteros(benchmark::State& estado) {
    std::FILE* entrada = fdopen(tuberiaLlena(), "r");
    static char bufer[1 << 16];
    std::setvbuf(entrada, bufer, _IOFBF, sizeof bufer);
    int valor = 0;
    for (auto _ : estado) {
        if (std::fscanf(entrada, "%d", &valor) != 1) std::abort();
        benchmark::DoNotOptimize(valor);
    }
    std::fclose(entrada);
}
BENCHMARK(scanfEnteros);

void fromCharsEnteros(benchmark::State& estado) {
    const char* p = muestra.texto;
    const char* const fin = muestra.texto + muestra.longitud;
    std::int32_t valor = 0;
    for (auto _ : estado) {
        p = std::from_chars(p, fin, valor).ptr + 1;  // the newline after each number
        benchmark::DoNotOptimize(valor);
        if (p == fin) p = muestra.texto;
    }
}
BENCHMARK(fromCharsEnteros);

}  // namespace

int main(int argc, char** argv) {
    // The report goes where standard output went; the console writes to /dev/null and
    // reads from the endless pipe.
    // A benchmark that closes its pipe ends its writer thread with EPIPE, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int terminal = dup(1);
    const int nulo = open("/dev/null", O_WRONLY);
    if (terminal < 0 || nulo < 0 || dup2(nulo, 1) < 0 || dup2(tuberiaLlena(), 0) < 0) return 1;
    // Appending: when the report goes to a file, what was written before it stays.
    std::ofstream informe("/dev/fd/" + std::to_string(terminal), std::ios::app);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reportero(benchmark::ConsoleReporter::OO_Tabular);
    reportero.SetOutputStream(&informe);
    reportero.SetErrorStream(&informe);
    benchmark::RunSpecifiedBenchmarks(&reportero);
    benchmark::Shutdown();
    return 0;
}

// Output: the buffer, writing it out, write errors, and numbers printf would format.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.hpp"
#include "console/internal.hpp"

namespace consola::detalle {

constinit Salida salida{};

namespace {

constinit int descriptorSalida = 1;
constinit Finalizador finalizadorActual = nullptr;
constinit std::uint64_t escritos = 0;

void escribirTodo(const char* p, std::size_t n) {
    if (!sistema::escribir(descriptorSalida, p, n)) sistema::salirPorError("error de escritura");
    escritos += n;
}

// Writes what is left in the buffer when the run ends, however it ends.
struct AlTerminar {
    ~AlTerminar() { vaciarSalida(); }
} alTerminar;

}  // namespace

void vaciarSalida() {
    const std::size_t n = salida.usado;
    salida.usado = 0;
    escribirTodo(salida.datos, n);
}

// Inside a literal every '%' starts a "%%": keep the first, skip the second.
char* ponerConPorcentajes(char* p, const char* literal, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        *p++ = literal[i];
        if (literal[i] == '%') ++i;
    }
    return p;
}

void escribirConPorcentajes(const char* literal, std::size_t n) {
    while (const auto* porcentaje = static_cast<const char*>(std::memchr(literal, '%', n))) {
        const auto hasta = static_cast<std::size_t>(porcentaje - literal) + 1;
        escribirBytes(literal, hasta);
        literal += hasta + 1;
        n -= hasta + 1;
    }
    escribirBytes(literal, n);
}

void escribirGrande(const char* p, std::size_t n) {
    vaciarSalida();
    if (n >= tamanoSalida) {
        escribirTodo(p, n);
        return;
    }
    std::memcpy(salida.datos, p, n);
    salida.usado = n;
}

void terminar(int estado) {
    vaciarSalida();
    if (finalizadorActual != nullptr) finalizadorActual(estado);
    sistema::salir(estado);
}

bool salidaEsTerminal() { return sistema::esTerminal(descriptorSalida); }

std::uint64_t salidaEscrita() { return escritos; }

void reiniciarSalida(int descriptor, Finalizador finalizador) {
    salida.usado = 0;
    escritos = 0;
    descriptorSalida = descriptor;
    finalizadorActual = finalizador;
}

#if defined(__cpp_lib_to_chars)
std::size_t ponerRealConToChars(char* texto, std::size_t capacidad, double valor, int precision) {
    const auto resultado =
        std::to_chars(texto, texto + capacidad, valor, std::chars_format::fixed, precision);
    return static_cast<std::size_t>(resultado.ptr - texto);
}
#endif

std::size_t ponerRealConSnprintf(char* texto, std::size_t capacidad, double valor, int precision) {
    const int n = std::snprintf(texto, capacidad, "%.*f", precision, valor);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), capacidad - 1);
}

void escribirReal(double valor, int precision) {
    // printf's spellings of the values that have no digits.
    if (std::isnan(valor)) {
        escribirBytes(std::signbit(valor) ? "-nan" : "nan", std::signbit(valor) ? 4 : 3);
        return;
    }
    if (std::isinf(valor)) {
        escribirBytes(valor < 0 ? "-inf" : "inf", valor < 0 ? 4 : 3);
        return;
    }
    // The largest double has 309 integer digits; the precision is at most 20.
    char texto[400];
#if defined(__cpp_lib_to_chars)
    const std::size_t n = ponerRealConToChars(texto, sizeof texto, valor, precision);
#else
    // Where the library has no fixed-precision to_chars; its printf must round exactly.
    const std::size_t n = ponerRealConSnprintf(texto, sizeof texto, valor, precision);
#endif
    escribirBytes(texto, n);
}

void escribirEnBase(std::uint32_t valor, unsigned base) {
    char texto[16];
    char* fin = texto + sizeof texto;
    char* p = fin;
    do {
        *--p = "0123456789abcdef"[valor % base];
        valor /= base;
    } while (valor != 0);
    escribirBytes(p, static_cast<std::size_t>(fin - p));
}

}  // namespace consola::detalle

// For unit tests: runs code that reads and writes through the console against typed
// input held in memory, and gives back what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "console/internal.hpp"

namespace prueba {

// Thrown where the run would end, so that a test sees the end and goes on.
struct FinDeEjecucion {
    int estado;
};

[[noreturn]] inline void lanzarFin(int estado) { throw FinDeEjecucion{estado}; }

inline std::string leerTodo(int fd) {
    std::string texto;
    ::lseek(fd, 0, SEEK_SET);
    char trozo[4096];
    for (ssize_t n; (n = ::read(fd, trozo, sizeof trozo)) > 0;) {
        texto.append(trozo, static_cast<std::size_t>(n));
    }
    return texto;
}

struct Ejecucion {
    std::string salida;       // everything written
    std::optional<int> fin;   // the exit status, when the run ended inside
};

// Runs `cuerpo` with `entrada` as standard input.
template <class Cuerpo>
Ejecucion conEntrada(const std::string& entrada, Cuerpo cuerpo) {
    const int in = ::memfd_create("entrada", 0);
    const int out = ::memfd_create("salida", 0);
    EXPECT_EQ(::write(in, entrada.data(), entrada.size()), static_cast<ssize_t>(entrada.size()));
    ::lseek(in, 0, SEEK_SET);
    consola::detalle::reiniciar(in, out, lanzarFin);
    Ejecucion resultado;
    try {
        cuerpo();
    } catch (const FinDeEjecucion& fin) {
        resultado.fin = fin.estado;
    }
    consola::detalle::vaciarSalida();
    resultado.salida = leerTodo(out);
    consola::detalle::reiniciar(0, 1);
    ::close(in);
    ::close(out);
    return resultado;
}

}  // namespace prueba

// For unit tests: runs code that reads and writes through the console against typed
// input held in memory, and gives back what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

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
    std::string salida;      // everything written
    std::optional<int> fin;  // the exit status, when the run ended inside
    std::string lecturas;    // where the reads waited, when they were asked to tell
};

// Runs `cuerpo` reading from the descriptor `in`.
template <class Cuerpo>
Ejecucion leyendoDe(int in, Cuerpo cuerpo) {
    const int out = ::memfd_create("salida", 0);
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
    ::close(out);
    return resultado;
}

// Runs `cuerpo` with `entrada` as standard input, all of it there from the start.
template <class Cuerpo>
Ejecucion conEntrada(const std::string& entrada, Cuerpo cuerpo) {
    const int in = ::memfd_create("entrada", 0);
    EXPECT_EQ(::write(in, entrada.data(), entrada.size()), static_cast<ssize_t>(entrada.size()));
    ::lseek(in, 0, SEEK_SET);
    Ejecucion resultado = leyendoDe(in, cuerpo);
    ::close(in);
    return resultado;
}

// The same, with EJERCICIOS_LECTURAS naming a descriptor of its own (or set to
// `valor` when one is given): what the console told there is the run's `lecturas`.
template <class Cuerpo>
Ejecucion conLecturas(const std::string& entrada, Cuerpo cuerpo,
                      std::optional<std::string> valor = std::nullopt) {
    const int lecturas = ::memfd_create("lecturas", 0);
    ::setenv("EJERCICIOS_LECTURAS", valor.value_or(std::to_string(lecturas)).c_str(), 1);
    Ejecucion resultado = conEntrada(entrada, cuerpo);
    ::unsetenv("EJERCICIOS_LECTURAS");
    resultado.lecturas = leerTodo(lecturas);
    ::close(lecturas);
    return resultado;
}

// The same, but each read of the input gets one line at most, as from a terminal (whose
// lines hold at most 4096 bytes): a number never has more of the input behind it.
template <class Cuerpo>
Ejecucion conEntradaPorLineas(const std::string& entrada, Cuerpo cuerpo) {
    int par[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, par), 0);  // one read, one packet
    std::thread teclado([&entrada, fd = par[1]] {
        for (std::size_t inicio = 0; inicio < entrada.size();) {
            const std::size_t salto = entrada.find('\n', inicio);
            const std::size_t linea =
                salto == std::string::npos ? entrada.size() - inicio : salto + 1 - inicio;
            const std::size_t n = std::min<std::size_t>(linea, 4096);
            if (::send(fd, entrada.data() + inicio, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                break;
            inicio += n;
        }
        ::close(fd);
    });
    Ejecucion resultado = leyendoDe(par[0], cuerpo);
    ::close(par[0]);  // a run that ended early must not keep the typist waiting
    teclado.join();
    return resultado;
}

}  // namespace prueba

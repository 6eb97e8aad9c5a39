// The console's system calls in a browser or under Node: a program built with emscripten
// hands its bytes to the JavaScript host that started it (web/host.js), which owns the
// terminal, the input and the exit status. A read waits for the person through Asyncify:
// the program's stack is set aside until the host's promise gives a line.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/internal.hpp"

// Emscripten (3.1.6) runs nothing after a main that returns once a read has waited: its
// return value only reaches Asyncify.whenDone. So the first read asks for it there and
// ends the run as exit would, with the program's atexit work and onExit. An exit from
// inside the program arrives there too, as the ExitStatus it throws.
// The bodies below are JavaScript, which clang-format would break (it splits "=>").
// clang-format off
EM_ASYNC_JS(int, consolaRecibir, (int descriptor, char* destino, int capacidad), {
    if (!Module.hostMainWatched) {
        Module.hostMainWatched = true;
        Asyncify.whenDone().then(
            (estado) => {
                try {
                    exit(estado);
                } catch (e) {
                    if (!(e instanceof ExitStatus)) throw e;
                }
            },
            (e) => {
                if (!(e instanceof ExitStatus)) throw e;
            });
    }
    let datos;
    try {
        datos = await Module.hostRead(descriptor, capacidad);
    } catch (e) {
        return -1; // the host could not read the input
    }
    if (!datos || datos.length == 0) return 0;
    HEAPU8.set(datos.subarray(0, capacidad), destino);
    return Math.min(datos.length, capacidad);
});

// The host keeps what it is given after the call returns: it gets a copy.
EM_JS(int, consolaEntregar, (int descriptor, const char* datos, int n), {
    return Module.hostWrite(descriptor, HEAPU8.slice(datos, datos + n)) ? 1 : 0;
});

EM_JS(int, consolaEsTerminal, (int descriptor), {
    return Module.hostIsTerminal(descriptor) ? 1 : 0;
});

// The name the program was started as (its argument 0), NUL-terminated.
EM_JS(void, consolaNombre, (char* destino, int capacidad), {
    stringToUTF8(thisProgram, destino, capacidad);
});
// clang-format on

namespace consola::sistema {

namespace {
constexpr std::size_t maximoPorLlamada = 1 << 30;  // what an int carries across to JS
}

std::optional<std::size_t> leer(int descriptor, char* destino, std::size_t capacidad) {
    if (capacidad > maximoPorLlamada) capacidad = maximoPorLlamada;
    const int leido = consolaRecibir(descriptor, destino, static_cast<int>(capacidad));
    if (leido < 0) return std::nullopt;
    return static_cast<std::size_t>(leido);
}

bool escribir(int descriptor, const char* datos, std::size_t n) {
    while (n > 0) {
        const std::size_t trozo = n < maximoPorLlamada ? n : maximoPorLlamada;
        if (consolaEntregar(descriptor, datos, static_cast<int>(trozo)) == 0) return false;
        datos += trozo;
        n -= trozo;
    }
    return true;
}

bool esTerminal(int descriptor) { return consolaEsTerminal(descriptor) != 0; }

void salir(int estado) { std::exit(estado); }

void salirPorError(const char* error) {
    char nombre[256];
    consolaNombre(nombre, sizeof nombre);
    if (*nombre == '\0') std::strcpy(nombre, "programa");
    // One line, in one piece; best effort, as on a system: standard error may refuse too.
    char linea[512];
    const int n = std::snprintf(linea, sizeof linea, "%s: %s\n", nombre, error);
    if (n > 0) consolaEntregar(2, linea, n);
    std::_Exit(1);
}

}  // namespace consola::sistema

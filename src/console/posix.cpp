// The console's system calls on Linux: reading, writing, the terminal test and the end
// of the process.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/internal.hpp"

extern "C" char* program_invocation_short_name;  // glibc: the name the program was started as

namespace consola::sistema {

namespace {

// A descriptor in non-blocking mode answers "not yet" (EAGAIN) where a blocking one
// would wait: wait here until it is ready. False for any other error, or when even
// waiting fails.
bool esperarSiNoListo(int descriptor, short evento) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd espera{descriptor, evento, 0};
    for (;;) {
        if (::poll(&espera, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::size_t leer(int descriptor, char* destino, std::size_t capacidad) {
    for (;;) {
        const ssize_t leido = ::read(descriptor, destino, capacidad);
        if (leido >= 0) return static_cast<std::size_t>(leido);
        if (errno == EINTR || esperarSiNoListo(descriptor, POLLIN)) continue;
        return 0;
    }
}

bool escribir(int descriptor, const char* datos, std::size_t n) {
    while (n > 0) {
        const ssize_t escrito = ::write(descriptor, datos, n);
        if (escrito < 0) {
            if (errno == EINTR || esperarSiNoListo(descriptor, POLLOUT)) continue;
            return false;
        }
        if (escrito == 0) return false;  // nothing taken: trying again would loop for ever
        datos += escrito;
        n -= static_cast<std::size_t>(escrito);
    }
    return true;
}

bool esTerminal(int descriptor) { return ::isatty(descriptor) == 1; }

void salir(int estado) { std::exit(estado); }

void salirPorErrorDeEscritura() {
    const char* nombre = program_invocation_short_name;
    if (nombre == nullptr || *nombre == '\0') nombre = "programa";
    constexpr char mensaje[] = ": error de escritura\n";
    // Best effort: standard error may be gone too, and then there is no one to tell.
    [[maybe_unused]] auto a = ::write(2, nombre, std::strlen(nombre));
    [[maybe_unused]] auto b = ::write(2, mensaje, sizeof mensaje - 1);
    ::_exit(1);
}

}  // namespace consola::sistema

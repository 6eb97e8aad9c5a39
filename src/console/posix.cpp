// The console's system calls on Linux: reading, writing, the terminal test and the end
// of the process.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

std::optional<std::size_t> leer(int descriptor, char* destino, std::size_t capacidad) {
    for (;;) {
        const ssize_t leido = ::read(descriptor, destino, capacidad);
        if (leido >= 0) return static_cast<std::size_t>(leido);
        if (errno == EBADF) return 0;  // closed: nothing to give, as an empty input
        if (errno == EINTR || esperarSiNoListo(descriptor, POLLIN)) continue;
        return std::nullopt;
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

void salirPorError(const char* error) {
    const char* nombre = program_invocation_short_name;
    if (nombre == nullptr || *nombre == '\0') nombre = "programa";
    // One write, so that the line arrives whole (a name cut to fit); best effort:
    // standard error may be gone too, and then there is no one to tell.
    char linea[512];
    const int n = std::snprintf(linea, sizeof linea, "%.400s: %s\n", nombre, error);
    if (n > 0) {
        [[maybe_unused]] const auto escrito = ::write(2, linea, static_cast<std::size_t>(n));
    }
    ::_exit(1);
}

}  // namespace consola::sistema

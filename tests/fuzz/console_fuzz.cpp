// Fuzz target for the console's reads: the input chooses a sequence of reads and the
// bytes they read. Built with clang's libFuzzer from the console library's own sources.
//
// Input layout: byte 0 places the typed bytes across the first refill of the input
// buffer (high bit set: a filler line comes first, so that the typed bytes start the
// low seven bits' worth of bytes before the 64 KiB boundary); byte 1 is the number of
// reads; then one byte per read; the rest is what was typed.
//
// What must hold: no sanitizer report; each read gives a value or ends the run at the
// end of input (with status 0), and a retry consumes input, so the run ends (a read
// stuck retrying shows as a libFuzzer timeout); a text read leaves its field
// NUL-terminated, within its capacity, without the bytes that end it, and with whole
// UTF-8 characters when what was typed is UTF-8 (until a byte read splits one); a real
// is finite; the only output is the retry message, at most once per byte typed.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/internal.hpp"

namespace {

struct FinDelRecorrido {
    int estado;
};

void finalizar(int estado) { throw FinDelRecorrido{estado}; }

[[noreturn]] void fallo(const char* que) {
    const std::size_t n = std::strlen(que);
    [[maybe_unused]] auto r = ::write(2, que, n);
    [[maybe_unused]] auto s = ::write(2, "\n", 1);
    std::abort();
}

void exigir(bool condicion, const char* que) {
    if (!condicion) fallo(que);
}

// Whole UTF-8 characters only (shortest forms, no surrogates, up to U+10FFFF).
bool esUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t largo;
        std::uint32_t punto;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            largo = 2;
            punto = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            largo = 3;
            punto = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            largo = 4;
            punto = c & 0x07u;
        } else {
            return false;
        }
        if (n - i < largo) return false;
        for (std::size_t k = 1; k < largo; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            punto = (punto << 6) | (p[i + k] & 0x3Fu);
        }
        constexpr std::uint32_t menor[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (punto < menor[largo] || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF))
            return false;
        i += largo;
    }
    return true;
}

// A field with guard bytes right behind it, inside the same object, where the address
// sanitizer would not see a write past the field.
template <std::size_t N>
struct Campo {
    char texto[N];
    unsigned char guarda[16];
};

constexpr unsigned char valorGuarda = 0xA5;

enum class Tipo { palabra, restoDeLinea, linea };

template <std::size_t N>
void leerEnCampo(Tipo tipo, bool tecleadoEsUtf8) {
    Campo<N> campo;
    std::memset(campo.texto, 0x5A, N);  // no NUL until the read stores one
    std::memset(campo.guarda, valorGuarda, sizeof campo.guarda);
    switch (tipo) {
        case Tipo::palabra:
            consola::leerPalabra(campo.texto);
            break;
        case Tipo::restoDeLinea:
            consola::leerRestoDeLinea(campo.texto);
            break;
        case Tipo::linea:
            consola::leerLinea(campo.texto);
            break;
    }
    for (unsigned char b : campo.guarda) exigir(b == valorGuarda, "a read wrote past its field");
    const auto* fin = static_cast<const char*>(std::memchr(campo.texto, '\0', N));
    exigir(fin != nullptr, "a field was left without its terminating NUL");
    const auto largo = static_cast<std::size_t>(fin - campo.texto);
    const auto* bytes = reinterpret_cast<const unsigned char*>(campo.texto);
    for (std::size_t i = 0; i < largo; ++i) {
        if (tipo == Tipo::palabra) {
            exigir(!consola::esBlanco(bytes[i]), "a word holds whitespace");
        } else {
            exigir(bytes[i] != '\n', "a line holds its newline");
        }
    }
    if (tecleadoEsUtf8) exigir(esUtf8(bytes, largo), "UTF-8 typed, a cut character stored");
}

// Field sizes of the programs and the smallest ones.
void leerTexto(Tipo tipo, unsigned tamano, bool utf8) {
    switch (tamano % 12) {
        case 0:
            leerEnCampo<1>(tipo, utf8);
            break;
        case 1:
            leerEnCampo<2>(tipo, utf8);
            break;
        case 2:
            leerEnCampo<3>(tipo, utf8);
            break;
        case 3:
            leerEnCampo<4>(tipo, utf8);
            break;
        case 4:
            leerEnCampo<5>(tipo, utf8);
            break;
        case 5:
            leerEnCampo<10>(tipo, utf8);
            break;
        case 6:
            leerEnCampo<13>(tipo, utf8);
            break;
        case 7:
            leerEnCampo<16>(tipo, utf8);
            break;
        case 8:
            leerEnCampo<49>(tipo, utf8);
            break;
        case 9:
            leerEnCampo<56>(tipo, utf8);
            break;
        case 10:
            leerEnCampo<60>(tipo, utf8);
            break;
        default:
            leerEnCampo<104>(tipo, utf8);
            break;
    }
}

// A conversion that checks what the exact decimal read holds and refuses some values,
// so that a refusal by the conversion is retried like text that is no number.
std::optional<int> convertirDecimal(const consola::Decimal& d) {
    // Past the digits kept, one '1' may stand for the dropped ones.
    constexpr std::size_t maximo = consola::Decimal::maximoCifras;
    exigir(d.cuantasCifras <= maximo + 1, "too many digits kept");
    if (d.cuantasCifras == maximo + 1) exigir(d.cifras[maximo] == '1', "dropped digits not marked");
    exigir(d.cifras[d.cuantasCifras] == '\0', "digits not NUL-terminated");
    exigir(d.cuantasCifras == 0 || d.cifras[0] != '0', "a leading zero kept");
    for (std::size_t i = 0; i < d.cuantasCifras; ++i) {
        exigir(d.cifras[i] >= '0' && d.cifras[i] <= '9', "a digit that is no digit");
    }
    if (d.cuantasCifras == 0) exigir(d.exponente == 0, "zero with an exponent");
    if (d.exponente > 40 || d.exponente < -40) return std::nullopt;
    return static_cast<int>(d.cuantasCifras);
}

// utf8: what is typed is UTF-8 and no read has yet taken a lone byte, which may split a
// character; cleared by the byte reads.
void unaLectura(unsigned char orden, bool& utf8) {
    const unsigned tamano = orden / 9u;
    switch (orden % 9) {
        case 0:
            static_cast<void>(consola::leerEntero());
            break;
        case 1: {
            const float real = consola::leerReal();
            exigir(std::isfinite(real), "a real read gave inf or nan");
            break;
        }
        case 2:
            leerTexto(Tipo::palabra, tamano, utf8);
            break;
        case 3:
            leerTexto(Tipo::restoDeLinea, tamano, utf8);
            break;
        case 4:
            leerTexto(Tipo::linea, tamano, utf8);
            break;
        case 5: {
            const char c = consola::leerCaracter();
            exigir(!consola::esBlanco(static_cast<unsigned char>(c)),
                   "a character read gave whitespace");
            utf8 = false;
            break;
        }
        case 6:
            static_cast<void>(consola::leerByte());
            utf8 = false;
            break;
        case 7:
            static_cast<void>(consola::intentarLeerEntero());
            break;
        default:
            static_cast<void>(consola::leerNumeroDecimal(convertirDecimal));
            break;
    }
}

constexpr std::size_t bloqueEntrada = 1 << 16;  // the console's input buffer
constexpr std::string_view mensajeReintento = "\nNo es un número válido, vuelve a intentarlo: ";

int descriptorEnMemoria(const char* nombre) {
    const int fd = ::memfd_create(nombre, 0);
    exigir(fd >= 0, "memfd_create failed");
    return fd;
}

void escribirTodo(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t escrito = ::write(fd, p, n);
        exigir(escrito > 0, "could not prepare the input");
        p += escrito;
        n -= static_cast<std::size_t>(escrito);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    if (tamano < 2) return 0;
    const bool conRelleno = (datos[0] & 0x80) != 0;
    const std::size_t antesDelLimite = datos[0] & 0x7F;
    std::size_t lecturas = datos[1];
    datos += 2;
    tamano -= 2;
    if (lecturas > tamano) lecturas = tamano;
    const std::uint8_t* ordenes = datos;
    const std::uint8_t* tecleado = datos + lecturas;
    const std::size_t cuantoTecleado = tamano - lecturas;
    bool utf8 = esUtf8(tecleado, cuantoTecleado);

    const int entrada = descriptorEnMemoria("entrada");
    if (conRelleno) {
        // A filler line that one extra line read takes, ending before the boundary.
        static unsigned char relleno[bloqueEntrada];
        const std::size_t largo = bloqueEntrada - antesDelLimite;
        std::memset(relleno, 'r', largo - 1);
        relleno[largo - 1] = '\n';
        escribirTodo(entrada, relleno, largo);
    }
    escribirTodo(entrada, tecleado, cuantoTecleado);
    ::lseek(entrada, 0, SEEK_SET);
    const int salida = descriptorEnMemoria("salida");

    consola::detalle::reiniciar(entrada, salida, finalizar);
    try {
        if (conRelleno) {
            char filler[8];
            consola::leerLinea(filler);
        }
        for (std::size_t i = 0; i < lecturas; ++i) unaLectura(ordenes[i], utf8);
        consola::detalle::vaciarSalida();
    } catch (const FinDelRecorrido& fin) {
        exigir(fin.estado == 0, "the end of input ended the run with a status other than 0");
    }

    // The output: the retry message, once per retry, and nothing else.
    const off_t escrito = ::lseek(salida, 0, SEEK_END);
    exigir(escrito >= 0, "lseek failed");
    const auto cuanto = static_cast<std::size_t>(escrito);
    exigir(cuanto % mensajeReintento.size() == 0, "output other than the retry message");
    exigir(cuanto / mensajeReintento.size() <= cuantoTecleado, "a retry that consumed nothing");
    if (cuanto > 0) {
        static char leido[1 << 20];
        const std::size_t n = cuanto < sizeof leido ? cuanto : sizeof leido;
        exigir(::pread(salida, leido, n, 0) == static_cast<ssize_t>(n), "pread failed");
        for (std::size_t i = 0; i + mensajeReintento.size() <= n; i += mensajeReintento.size()) {
            exigir(std::string_view(leido + i, mensajeReintento.size()) == mensajeReintento,
                   "output other than the retry message");
        }
    }
    ::close(entrada);
    ::close(salida);
    return 0;
}

// Input: the buffer, the reads, the retry after text that is not a number, and the
// end of the run at the end of input.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "console/internal.hpp"

namespace consola::detalle {

namespace {

constexpr std::size_t tamanoEntrada = 1 << 16;

// The variable that asks the console to tell where each read waits: the number of the
// descriptor it writes to (see console.hpp).
constexpr const char* variableDeLecturas = "EJERCICIOS_LECTURAS";

struct Entrada {
    char datos[tamanoEntrada];
    std::size_t pos;       // next byte to read
    std::size_t fin;       // end of the bytes the reads may see
    std::size_t recibido;  // end of the bytes received (past fin only when reads are told)
    std::uint64_t dados;   // bytes before datos[0] that the reads have seen
    bool agotada;          // the system said there is no more
    bool lecturasMiradas;  // the environment was asked whether reads are told
    int lecturas;          // where reads are told, or -1
    int descriptor;
};
constinit Entrada entrada{{}, 0, 0, 0, 0, false, false, -1, 0};

// The descriptor that EJERCICIOS_LECTURAS names, or -1 when there is none.
int descriptorDeLecturas() {
    const char* texto = std::getenv(variableDeLecturas);
    if (texto == nullptr) return -1;
    const char* const fin = texto + std::strlen(texto);
    int descriptor = -1;
    const auto [resto, error] = std::from_chars(texto, fin, descriptor);
    return error == std::errc{} && resto == fin && resto != texto ? descriptor : -1;
}

// Tells the tools that the program waits for input here: "<input bytes it has been
// given> <output bytes it has written>", one line. Best effort: a tool that has gone
// changes nothing of the run.
void contarLectura() {
    constexpr std::size_t cifras = 20;  // of the largest 64-bit value
    char linea[2 * cifras + 2];
    char* p = std::to_chars(linea, linea + cifras, entrada.dados + entrada.fin).ptr;
    *p++ = ' ';
    p = std::to_chars(p, p + cifras, salidaEscrita()).ptr;
    *p++ = '\n';
    [[maybe_unused]] const bool dicho =
        sistema::escribir(entrada.lecturas, linea, static_cast<std::size_t>(p - linea));
}

// Asks the system for more, keeping the unread bytes. Output is written first: this
// is where the program may wait for the person at the terminal. When reads are told,
// each call lets the reads see one more line at most, as a terminal gives them, and
// says where it happened.
bool recibirMas() {
    if (entrada.agotada && entrada.fin == entrada.recibido) return false;
    if (entrada.pos > 0) {
        std::memmove(entrada.datos, entrada.datos + entrada.pos, entrada.recibido - entrada.pos);
        entrada.fin -= entrada.pos;
        entrada.recibido -= entrada.pos;
        entrada.dados += entrada.pos;
        entrada.pos = 0;
    }
    vaciarSalida();
    if (!entrada.lecturasMiradas) {
        entrada.lecturasMiradas = true;
        entrada.lecturas = descriptorDeLecturas();
    }
    if (entrada.lecturas >= 0) contarLectura();
    if (entrada.fin == entrada.recibido) {
        const auto leido = sistema::leer(entrada.descriptor, entrada.datos + entrada.recibido,
                                         tamanoEntrada - entrada.recibido);
        // A refused read is no end of input: the run fails, loudly, as on a refused write.
        if (!leido) sistema::salirPorError("error de lectura");
        if (*leido == 0) {
            entrada.agotada = true;
            return false;
        }
        entrada.recibido += *leido;
    }
    std::size_t hasta = entrada.recibido;
    if (entrada.lecturas >= 0) {
        const auto* salto = static_cast<const char*>(
            std::memchr(entrada.datos + entrada.fin, '\n', entrada.recibido - entrada.fin));
        if (salto != nullptr) hasta = static_cast<std::size_t>(salto - entrada.datos) + 1;
    }
    entrada.fin = hasta;
    return true;
}

constexpr int finDeEntrada = -1;

// The end of input ends the run. At a terminal the person's shell prints its prompt
// next: one newline puts it on a line of its own instead of after ours.
[[noreturn]] void terminarSinEntrada() {
    if (salidaEsTerminal()) escribirBytes("\n", 1);
    terminar(0);
}

// The byte `adelante` places ahead, or finDeEntrada.
inline int mirar(std::size_t adelante = 0) {
    while (entrada.fin - entrada.pos <= adelante) {
        if (!recibirMas()) return finDeEntrada;
    }
    return static_cast<unsigned char>(entrada.datos[entrada.pos + adelante]);
}

inline void avanzar() { ++entrada.pos; }

inline bool esCifra(int c) { return c >= '0' && c <= '9'; }

// Skips whitespace; gives the first other byte, unread, or finDeEntrada.
inline int saltarBlancos() {
    int c = mirar();
    while (esBlanco(c)) {
        avanzar();
        c = mirar();
    }
    return c;
}

// Skips whitespace; at the end of input the run ends.
inline int saltarBlancosOTerminar() {
    const int c = saltarBlancos();
    if (c == finDeEntrada) terminarSinEntrada();
    return c;
}

enum class Lectura : std::uint8_t { valor, noNumero, agotada };

// Past this magnitude a number is out of range, whatever digits follow.
constexpr std::uint64_t topeEntero = std::uint64_t{1} << 31;

// Eight bytes as one little-endian word: the first byte is the lowest.
inline std::uint64_t ochoBytes(const char* p) {
    std::uint64_t palabra;
    std::memcpy(&palabra, p, sizeof palabra);
    if constexpr (std::endian::native == std::endian::big) palabra = __builtin_bswap64(palabra);
    return palabra;
}

// How many of the eight bytes, from the first, are decimal digits.
inline int cifrasAlPrincipio(std::uint64_t palabra) {
    const std::uint64_t valores = palabra ^ 0x3030303030303030u;  // '0'..'9' become 0..9
    // A byte is no digit when its value is 10 or more: adding 0x76 sets its top bit (a
    // byte of 0x80 or more has it already). A carry only reaches later bytes.
    const std::uint64_t noCifras =
        (valores | (valores + 0x7676767676767676u)) & 0x8080808080808080u;
    return noCifras == 0 ? 8 : std::countr_zero(noCifras) / 8;
}

// The value of the first `cuantas` (1 to 8) digits of the word.
inline std::uint64_t valorDeCifras(std::uint64_t palabra, int cuantas) {
    // Shifted up, the digits stand as the last of eight with zeros before them.
    std::uint64_t v = (palabra ^ 0x3030303030303030u) << (8 * (8 - cuantas));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// The usual case, a number of up to sixteen digits whose end is already in the buffer,
// read eight digits at a time with no refills to watch for; anything else is left to the
// general read below.
inline bool leerEnteroDelBuffer(std::int32_t& valor, Lectura& lectura) {
    const char* p = entrada.datos + entrada.pos;
    const char* const fin = entrada.datos + entrada.fin;
    while (p < fin && esBlanco(static_cast<unsigned char>(*p))) ++p;
    entrada.pos = static_cast<std::size_t>(p - entrada.datos);
    if (fin - p < 17) return false;  // a sign and two words of eight
    const bool negativo = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const std::uint64_t primera = ochoBytes(p);
    const int cuantas = cifrasAlPrincipio(primera);
    if (cuantas == 0) return false;
    std::uint64_t magnitud = valorDeCifras(primera, cuantas);
    p += cuantas;
    if (cuantas == 8) {
        const std::uint64_t segunda = ochoBytes(p);
        const int mas = cifrasAlPrincipio(segunda);
        if (mas == 8) return false;  // a very long number: the general read takes it
        if (mas > 0) {
            std::uint64_t escala = 1;
            for (int i = 0; i < mas; ++i) escala *= 10;
            magnitud = magnitud * escala + valorDeCifras(segunda, mas);
            p += mas;
        }
    }
    entrada.pos = static_cast<std::size_t>(p - entrada.datos);
    if (const auto conSigno = enteroConSigno(magnitud, negativo)) {
        valor = *conSigno;
        lectura = Lectura::valor;
    } else {
        lectura = Lectura::noNumero;
    }
    return true;
}

Lectura leerEnteroUnaVez(std::int32_t& valor) {
    Lectura lectura;
    if (leerEnteroDelBuffer(valor, lectura)) return lectura;
    int c = saltarBlancos();
    if (c == finDeEntrada) return Lectura::agotada;
    const bool negativo = c == '-';
    if (c == '-' || c == '+') {
        avanzar();
        c = mirar();
    }
    if (!esCifra(c)) return Lectura::noNumero;
    // Every digit is taken, so that a number too long for 32 bits is refused whole.
    std::uint64_t magnitud = 0;
    do {
        if (magnitud <= topeEntero) magnitud = magnitud * 10 + static_cast<unsigned>(c - '0');
        avanzar();
        c = mirar();
    } while (esCifra(c));
    const auto conSigno = enteroConSigno(magnitud, negativo);
    if (!conSigno) return Lectura::noNumero;
    valor = *conSigno;
    return Lectura::valor;
}

// The point where a text too long for its field is cut: after the last whole UTF-8
// character that fits. `texto` holds the `cabe` bytes that fit and `siguen` the
// bytes right after them (up to three), of which there are `cuantasSiguen`.
std::size_t puntoDeCorte(const char* texto, std::size_t cabe, const unsigned char* siguen,
                         std::size_t cuantasSiguen) {
    const auto esContinuacion = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (cuantasSiguen == 0 || !esContinuacion(siguen[0])) return cabe;
    for (std::size_t atras = 1; atras <= 3 && atras <= cabe; ++atras) {
        const auto inicio = static_cast<unsigned char>(texto[cabe - atras]);
        if (esContinuacion(inicio)) continue;
        const std::size_t largo = (inicio & 0xE0) == 0xC0   ? 2
                                  : (inicio & 0xF0) == 0xE0 ? 3
                                  : (inicio & 0xF8) == 0xF0 ? 4
                                                            : 0;
        // A whole character that reaches past the field: cut before it.
        const std::size_t faltan = largo > atras ? largo - atras : 0;
        if (faltan == 0 || faltan > cuantasSiguen) return cabe;
        for (std::size_t k = 0; k < faltan; ++k) {
            if (!esContinuacion(siguen[k])) return cabe;
        }
        return cabe - atras;
    }
    return cabe;
}

}  // namespace

void reiniciar(int descriptorEntrada, int descriptorSalida, Finalizador finalizador) {
    entrada.pos = entrada.fin = entrada.recibido = 0;
    entrada.dados = 0;
    entrada.agotada = false;
    entrada.lecturasMiradas = false;
    entrada.descriptor = descriptorEntrada;
    reiniciarSalida(descriptorSalida, finalizador);
}

void rechazarLinea() {
    for (;;) {
        const char* desde = entrada.datos + entrada.pos;
        const auto* salto =
            static_cast<const char*>(std::memchr(desde, '\n', entrada.fin - entrada.pos));
        if (salto != nullptr) {
            entrada.pos += static_cast<std::size_t>(salto - desde) + 1;
            break;
        }
        entrada.pos = entrada.fin;
        if (!recibirMas()) break;
    }
    escribir("\nNo es un número válido, vuelve a intentarlo: ");
}

bool leerDecimal(Decimal& decimal) {
    int c = saltarBlancosOTerminar();
    decimal.negativo = c == '-';
    decimal.cuantasCifras = 0;
    decimal.exponente = 0;
    if (c == '-' || c == '+') {
        avanzar();
        c = mirar();
    }
    bool hayCifras = false;
    bool sobra = false;  // a non-zero digit past the kept ones
    const auto tomarCifra = [&](int cifra, bool enteraParte) {
        hayCifras = true;
        if (decimal.cuantasCifras == 0 && cifra == '0') {
            if (!enteraParte) --decimal.exponente;  // 0.00ddd: the point moves right
            return;
        }
        if (decimal.cuantasCifras < Decimal::maximoCifras) {
            decimal.cifras[decimal.cuantasCifras++] = static_cast<char>(cifra);
        } else if (cifra != '0') {
            sobra = true;
        }
        if (enteraParte) ++decimal.exponente;
    };
    while (esCifra(c)) {
        tomarCifra(c, true);
        avanzar();
        c = mirar();
    }
    if (c == '.') {
        avanzar();
        c = mirar();
        while (esCifra(c)) {
            tomarCifra(c, false);
            avanzar();
            c = mirar();
        }
    }
    if (!hayCifras) return false;
    if (c == 'e' || c == 'E') {
        // The exponent belongs to the number only when digits follow its letter and sign.
        const int despues = mirar(1);
        const std::size_t cifraEn = (despues == '+' || despues == '-') ? 2 : 1;
        if (esCifra(mirar(cifraEn))) {
            const bool exponenteNegativo = despues == '-';
            for (std::size_t k = 0; k < cifraEn; ++k) avanzar();
            constexpr std::int64_t topeExponente = 1'000'000'000;
            std::int64_t exponente = 0;
            c = mirar();
            while (esCifra(c)) {
                if (exponente < topeExponente) exponente = exponente * 10 + (c - '0');
                avanzar();
                c = mirar();
            }
            decimal.exponente += exponenteNegativo ? -exponente : exponente;
        }
    }
    if (decimal.cuantasCifras == 0) {
        decimal.exponente = 0;
    } else if (sobra) {
        decimal.cifras[decimal.cuantasCifras++] = '1';
    }
    decimal.cifras[decimal.cuantasCifras] = '\0';
    return true;
}

void leerTexto(char* campo, std::size_t capacidad, bool saltar, Hasta hasta) {
    int c = saltar ? saltarBlancosOTerminar() : mirar();
    if (c == finDeEntrada) terminarSinEntrada();
    const std::size_t cabe = capacidad - 1;
    std::size_t guardados = 0;
    unsigned char siguen[3];
    std::size_t cuantasSiguen = 0;
    for (;;) {
        if (c == finDeEntrada) break;
        if (hasta == Hasta::blanco ? esBlanco(c) : c == '\n') break;
        if (guardados < cabe) {
            campo[guardados++] = static_cast<char>(c);
        } else if (cuantasSiguen < sizeof siguen) {
            siguen[cuantasSiguen++] = static_cast<unsigned char>(c);
        }
        avanzar();
        c = mirar();
    }
    if (hasta == Hasta::finDeLineaConsumido && c == '\n') avanzar();
    campo[puntoDeCorte(campo, guardados, siguen, cuantasSiguen)] = '\0';
}

}  // namespace consola::detalle

namespace consola {

std::int32_t leerEntero() {
    for (;;) {
        std::int32_t valor = 0;
        switch (detalle::leerEnteroUnaVez(valor)) {
            case detalle::Lectura::valor:
                return valor;
            case detalle::Lectura::agotada:
                detalle::terminarSinEntrada();
            case detalle::Lectura::noNumero:
                detalle::rechazarLinea();
        }
    }
}

std::optional<std::int32_t> intentarLeerEntero() {
    std::int32_t valor = 0;
    if (detalle::leerEnteroUnaVez(valor) == detalle::Lectura::valor) return valor;
    return std::nullopt;
}

float leerReal() {
    return leerNumeroDecimal([](const Decimal& decimal) -> std::optional<float> {
        if (decimal.cuantasCifras == 0) return decimal.negativo ? -0.0f : 0.0f;
        // "-0.<digits>e<exponent>", in the C locale strtof reads; beyond these bounds
        // every value is infinite or zero in single precision anyway.
        char texto[Decimal::maximoCifras + 32];
        char* p = texto;
        if (decimal.negativo) *p++ = '-';
        *p++ = '0';
        *p++ = '.';
        std::memcpy(p, decimal.cifras, decimal.cuantasCifras);
        p += decimal.cuantasCifras;
        *p++ = 'e';
        const std::int64_t exponente = std::clamp<std::int64_t>(decimal.exponente, -99999, 99999);
        const auto resultado = std::to_chars(p, texto + sizeof texto - 1, exponente);
        *resultado.ptr = '\0';
        const float valor = std::strtof(texto, nullptr);
        if (std::isinf(valor)) return std::nullopt;  // too large for single precision
        return valor;
    });
}

char leerCaracter() {
    const int c = detalle::saltarBlancosOTerminar();
    detalle::avanzar();
    return static_cast<char>(c);
}

char leerByte() {
    const int c = detalle::mirar();
    if (c == detalle::finDeEntrada) detalle::terminarSinEntrada();
    detalle::avanzar();
    return static_cast<char>(c);
}

}  // namespace consola

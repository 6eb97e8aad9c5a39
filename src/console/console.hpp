// The console: every byte a program reads or writes goes through here.
//
// Writing: escribir("...%d...", valor) writes the literal with its conversions filled in
// as printf fills them in the C locale; escribirLinea adds one newline. Output is kept
// in a large buffer and handed to the system when the program is about to wait for
// input and when the run ends. A write the system refuses ends the run with status 1
// and "NAME: error de escritura" on standard error.
//
// Reading: every leer* function either gives a value or does not return. Text that is
// not a number at a number read is answered with "\nNo es un número válido, vuelve a
// intentarlo: " after dropping the rest of its line, and the read starts again. End of
// input before a read has taken anything ends the run at once with status 0. Words and
// lines longer than their field are cut at a UTF-8 character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "console/format.hpp"

namespace consola {

// Whitespace as the C locale has it: blank, tab, newline, vertical tab, form feed and
// carriage return.
constexpr bool esBlanco(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A sign and a magnitude as a signed 32-bit integer; no value when it lies outside.
constexpr std::optional<std::int32_t> enteroConSigno(std::uint64_t magnitud, bool negativo) {
    constexpr std::uint64_t tope = std::uint64_t{1} << 31;
    if (magnitud > (negativo ? tope : tope - 1)) return std::nullopt;
    return negativo ? static_cast<std::int32_t>(0 - magnitud) : static_cast<std::int32_t>(magnitud);
}

// ---- Writing ---------------------------------------------------------------------

namespace detalle {

constexpr std::size_t tamanoSalida = 1 << 16;

// The output buffer; only the functions of this header and salida.cpp touch it.
struct Salida {
    char datos[tamanoSalida];
    std::size_t usado;
};
extern Salida salida;

void vaciarSalida();  // writes out everything buffered; a refused write ends the run
void escribirGrande(const char* p, std::size_t n);
void escribirReal(double valor, int precision);
void escribirEnBase(std::uint32_t valor, unsigned base);

inline void escribirBytes(const char* p, std::size_t n) {
    if (n > tamanoSalida - salida.usado) {
        escribirGrande(p, n);
        return;
    }
    std::memcpy(salida.datos + salida.usado, p, n);
    salida.usado += n;
}

inline constexpr char paresDeCifras[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* ponerPar(char* p, std::uint32_t par) {
    std::memcpy(p, paresDeCifras + par * 2, 2);
    return p + 2;
}

// One to four digits, no leading zero.
inline char* ponerHastaCuatro(char* p, std::uint32_t v) {
    if (v < 100) {
        if (v < 10) {
            *p = static_cast<char>('0' + v);
            return p + 1;
        }
        return ponerPar(p, v);
    }
    const std::uint32_t alto = v / 100;
    p = alto < 10 ? (*p = static_cast<char>('0' + alto), p + 1) : ponerPar(p, alto);
    return ponerPar(p, v % 100);
}

// Exactly four digits, leading zeros included.
inline char* ponerCuatro(char* p, std::uint32_t v) { return ponerPar(ponerPar(p, v / 100), v % 100); }

// Exactly eight digits, leading zeros included.
inline char* ponerOcho(char* p, std::uint32_t v) { return ponerCuatro(ponerCuatro(p, v / 10000), v % 10000); }

// A 32-bit value's digits, written forward with no need to count them first.
inline char* ponerSinSigno(char* p, std::uint32_t v) {
    if (v < 10000) return ponerHastaCuatro(p, v);
    if (v < 100000000) return ponerCuatro(ponerHastaCuatro(p, v / 10000), v % 10000);
    return ponerOcho(ponerHastaCuatro(p, v / 100000000), v % 100000000);
}

// Writes the integer at p, which has room for 20 bytes; gives the end.
inline char* ponerEntero(char* p, std::int64_t valor) {
    std::uint64_t resto = static_cast<std::uint64_t>(valor);
    if (valor < 0) {
        *p++ = '-';
        resto = 0 - resto;
    }
    if (resto <= 0xFFFFFFFFu) return ponerSinSigno(p, static_cast<std::uint32_t>(resto));
    // Wide values: the digits below the last eight are at most a 12-digit number.
    const std::uint64_t alto = resto / 100000000;
    const auto bajo = static_cast<std::uint32_t>(resto % 100000000);
    if (alto <= 0xFFFFFFFFu) {
        p = ponerSinSigno(p, static_cast<std::uint32_t>(alto));
    } else {
        p = ponerSinSigno(p, static_cast<std::uint32_t>(alto / 100000000));
        p = ponerOcho(p, static_cast<std::uint32_t>(alto % 100000000));
    }
    return ponerOcho(p, bajo);
}

inline void escribirEntero(std::int64_t valor) {
    constexpr std::size_t maximo = 20;  // "-9223372036854775808"
    if (tamanoSalida - salida.usado < maximo) vaciarSalida();
    char* const p = salida.datos + salida.usado;
    salida.usado += static_cast<std::size_t>(ponerEntero(p, valor) - p);
}

template <class T>
inline void escribirValor(const Pieza& pieza, const T& valor) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_integral_v<U> && !std::is_same_v<U, char>) {
        if (pieza.tipo == 'd') {
            escribirEntero(static_cast<std::int64_t>(valor));
        } else {
            // %o and %x show the 32-bit pattern of the value, as printf does.
            escribirEnBase(static_cast<std::uint32_t>(valor), pieza.tipo == 'o' ? 8u : 16u);
        }
    } else if constexpr (std::is_floating_point_v<U>) {
        escribirReal(static_cast<double>(valor), pieza.precision);
    } else if constexpr (std::is_same_v<U, char>) {
        escribirBytes(&valor, 1);
    } else if constexpr (std::is_array_v<U>) {
        // A field: its text ends at its first NUL, and never past the field.
        escribirBytes(valor, strnlen(valor, std::extent_v<U>));
    } else {
        escribirBytes(valor, std::strlen(valor));
    }
}

template <class T>
constexpr bool esDecimalOCaracter() {
    using U = std::remove_cvref_t<T>;
    return std::is_same_v<U, char> || (std::is_integral_v<U> && sizeof(U) <= 8);
}

template <class... Args, std::size_t... I>
inline void escribirPiezas(const Formato<Args...>& formato, std::index_sequence<I...>,
                           const auto&... valores) {
    const char* texto = formato.texto().data();
    // Literals with integers and characters have a known bound: make room once, then
    // write without checking (the common "%d\n" costs one comparison).
    if constexpr ((esDecimalOCaracter<Args>() && ...)) {
        const std::size_t cota = formato.texto().size() + 20 * sizeof...(Args);
        if (cota <= tamanoSalida) {
            if (tamanoSalida - salida.usado < cota) vaciarSalida();
            char* p = salida.datos + salida.usado;
            const auto ponerValor = [&p](const Pieza& pieza, const auto& valor) {
                using U = std::remove_cvref_t<decltype(valor)>;
                if constexpr (std::is_same_v<U, char>) {
                    *p++ = valor;
                } else if (pieza.tipo == 'd') {
                    p = ponerEntero(p, static_cast<std::int64_t>(valor));
                } else {
                    salida.usado = static_cast<std::size_t>(p - salida.datos);
                    escribirValor(pieza, valor);
                    p = salida.datos + salida.usado;
                }
            };
            ((std::memcpy(p, texto + formato.pieza(I).inicio, formato.pieza(I).longitud),
              p += formato.pieza(I).longitud, ponerValor(formato.pieza(I), valores)),
             ...);
            std::memcpy(p, texto + formato.final().inicio, formato.final().longitud);
            p += formato.final().longitud;
            salida.usado = static_cast<std::size_t>(p - salida.datos);
            return;
        }
    }
    ((escribirBytes(texto + formato.pieza(I).inicio, formato.pieza(I).longitud),
      escribirValor(formato.pieza(I), valores)),
     ...);
    escribirBytes(texto + formato.final().inicio, formato.final().longitud);
}

}  // namespace detalle

// Writes the literal with its conversions filled in.
template <class... Args>
inline void escribir(FormatoPara<Args...> formato, const Args&... valores) {
    detalle::escribirPiezas(formato, std::index_sequence_for<Args...>{}, valores...);
}

// Writes the literal with its conversions filled in, then a newline.
template <class... Args>
inline void escribirLinea(FormatoPara<Args...> formato, const Args&... valores) {
    escribir(formato, valores...);
    detalle::escribirBytes("\n", 1);
}

// ---- Reading ---------------------------------------------------------------------

// An integer ("%d", " %d"): a signed 32-bit value.
std::int32_t leerEntero();

// A real ("%f"): the typed decimal number rounded to single precision as strtof rounds.
float leerReal();

// A typed decimal number, exactly as typed: negativo, then the value
// 0.cifras × 10^exponente. Only the first significant digits are kept; when a
// non-zero digit was dropped after them, a final '1' stands for it, which keeps
// every rounding to fewer digits exact.
struct Decimal {
    static constexpr std::size_t maximoCifras = 800;
    bool negativo = false;
    char cifras[maximoCifras + 2] = {};  // significant digits, no leading zero; the 1 and a NUL
    std::size_t cuantasCifras = 0;       // 0 for the value zero
    std::int64_t exponente = 0;
};

namespace detalle {
bool leerDecimal(Decimal& decimal);  // false: the text there is not a number
void rechazarLinea();                // drops the rest of the line and asks again
}  // namespace detalle

// A real read whose value the program turns into its own type; a conversion that gives
// no value makes the text count as not a number, like text that is no number at all.
template <class Conversion>
inline auto leerNumeroDecimal(Conversion convertir) {
    Decimal decimal;
    for (;;) {
        if (detalle::leerDecimal(decimal)) {
            if (auto valor = convertir(static_cast<const Decimal&>(decimal))) return *valor;
        }
        detalle::rechazarLinea();
    }
}

// A word ("%s"): whitespace skipped, then the run of non-whitespace bytes.
template <std::size_t N>
void leerPalabra(char (&campo)[N]);

// One character (" %c"): whitespace skipped, then one byte.
char leerCaracter();

// The rest of the line ("%[^\n]"): every byte up to the newline, which stays unread.
template <std::size_t N>
void leerRestoDeLinea(char (&campo)[N]);

// A line: every byte up to the newline, which is consumed and not stored.
template <std::size_t N>
void leerLinea(char (&campo)[N]);

// The next byte, newline included (getchar).
char leerByte();

// An integer read that reports its own failure: no value for text that is not a
// number, a number outside 32 bits, or end of input. Nothing is retried.
std::optional<std::int32_t> intentarLeerEntero();

// ---- Text reads into fields --------------------------------------------------------

namespace detalle {
enum class Hasta : std::uint8_t { blanco, finDeLineaSinConsumir, finDeLineaConsumido };
// Skips whitespace when asked, then stores bytes up to the stop into campo (capacity
// bytes, NUL included), cutting at a UTF-8 boundary.
void leerTexto(char* campo, std::size_t capacidad, bool saltarBlancos, Hasta hasta);
}  // namespace detalle

template <std::size_t N>
inline void leerPalabra(char (&campo)[N]) {
    detalle::leerTexto(campo, N, true, detalle::Hasta::blanco);
}

template <std::size_t N>
inline void leerRestoDeLinea(char (&campo)[N]) {
    detalle::leerTexto(campo, N, false, detalle::Hasta::finDeLineaSinConsumir);
}

template <std::size_t N>
inline void leerLinea(char (&campo)[N]) {
    detalle::leerTexto(campo, N, false, detalle::Hasta::finDeLineaConsumido);
}

}  // namespace consola

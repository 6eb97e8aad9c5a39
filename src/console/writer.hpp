// The writer behind console.hpp's escribir: the output buffer and the conversions that
// put values straight into it. Programs use console.hpp; nothing here is theirs to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "console/format.hpp"

namespace consola::detalle {

constexpr std::size_t tamanoSalida = 1 << 16;

// The output buffer; only this header and output.cpp touch it.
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

// ---- Literals ------------------------------------------------------------------------

// Literals that hold "%%", each written as one '%'. Rare, so kept out of line: the
// common literal is a single copy. The first puts them at p, which has room for the
// literal, and gives the end; the second writes them through the buffer.
char* ponerConPorcentajes(char* p, const char* literal, std::size_t n);
void escribirConPorcentajes(const char* literal, std::size_t n);

inline char* ponerLiteral(char* p, const char* texto, const Pieza& pieza) {
    if (pieza.conPorcentajes) [[unlikely]]
        return ponerConPorcentajes(p, texto + pieza.inicio, pieza.longitud);
    std::memcpy(p, texto + pieza.inicio, pieza.longitud);
    return p + pieza.longitud;
}

inline void escribirLiteral(const char* texto, const Pieza& pieza) {
    if (pieza.conPorcentajes) [[unlikely]] {
        escribirConPorcentajes(texto + pieza.inicio, pieza.longitud);
        return;
    }
    escribirBytes(texto + pieza.inicio, pieza.longitud);
}

// ---- Integers ------------------------------------------------------------------------

__extension__ typedef unsigned __int128 Natural128;

inline constexpr char paresDeCifras[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

[[gnu::always_inline]] inline char* ponerPar(char* p, std::uint32_t par) {
    std::memcpy(p, paresDeCifras + par * 2, 2);
    return p + 2;
}

// A quotient by a constant as one multiplication and a shift: v / divisor is
// (v * multiplicador) >> desplazamiento for every v up to hasta. Compilers do the same
// for a division by a constant, but not everywhere: in a block GCC takes for cold it
// emits a hardware divide, tens of cycles on many processors, and it took the 7- to
// 9-digit paths of a counting loop for cold. Written out, the writer's speed depends on
// no such guess.
struct Reciproco {
    std::uint64_t multiplicador;
    int desplazamiento;
};

// The smallest shift s whose m = ceil(2^s / divisor) is exact up to hasta: with
// e = m * divisor - 2^s, v * m / 2^s exceeds v / divisor by v * e / (divisor * 2^s),
// which stays below 1 / divisor, and so never reaches the next whole number, while
// v * e < 2^s. And v * m must fit in 64 bits.
constexpr Reciproco reciprocoExacto(std::uint64_t divisor, std::uint64_t hasta) {
    for (int s = 0; s < 64; ++s) {
        const Natural128 potencia = Natural128{1} << s;
        const Natural128 m = (potencia + divisor - 1) / divisor;
        const Natural128 e = m * divisor - potencia;
        if (Natural128{hasta} * e < potencia && Natural128{hasta} * m <= UINT64_MAX)
            return {static_cast<std::uint64_t>(m), s};
    }
    throw "no multiplier fits 64 bits";  // reached while compiling: a build error
}

template <std::uint64_t divisor, std::uint64_t hasta>
[[gnu::always_inline]] inline std::uint32_t cociente(std::uint32_t v) {
    constexpr Reciproco r = reciprocoExacto(divisor, hasta);
    return static_cast<std::uint32_t>((std::uint64_t{v} * r.multiplicador) >> r.desplazamiento);
}

// One to four digits, no leading zero.
[[gnu::always_inline]] inline char* ponerHastaCuatro(char* p, std::uint32_t v) {
    if (v < 100) {
        if (v < 10) {
            *p = static_cast<char>('0' + v);
            return p + 1;
        }
        return ponerPar(p, v);
    }
    const std::uint32_t alto = cociente<100, 9999>(v);
    p = alto < 10 ? (*p = static_cast<char>('0' + alto), p + 1) : ponerPar(p, alto);
    return ponerPar(p, v - alto * 100);
}

// Exactly four digits, leading zeros included.
[[gnu::always_inline]] inline char* ponerCuatro(char* p, std::uint32_t v) {
    const std::uint32_t alto = cociente<100, 9999>(v);
    return ponerPar(ponerPar(p, alto), v - alto * 100);
}

// Exactly eight digits, leading zeros included.
[[gnu::always_inline]] inline char* ponerOcho(char* p, std::uint32_t v) {
    const std::uint32_t alto = cociente<10000, 99999999>(v);
    return ponerCuatro(ponerCuatro(p, alto), v - alto * 10000);
}

// A 32-bit value's digits, written forward with no need to count them first.
[[gnu::always_inline]] inline char* ponerCifras32(char* p, std::uint32_t v) {
    if (v < 10000) return ponerHastaCuatro(p, v);
    if (v < 100000000) {
        const std::uint32_t alto = cociente<10000, 99999999>(v);
        return ponerCuatro(ponerHastaCuatro(p, alto), v - alto * 10000);
    }
    const std::uint32_t alto = cociente<100000000, UINT32_MAX>(v);
    return ponerOcho(ponerHastaCuatro(p, alto), v - alto * 100000000);
}

[[gnu::always_inline]] inline char* ponerCifras64(char* p, std::uint64_t v) {
    if (v <= 0xFFFFFFFFu) return ponerCifras32(p, static_cast<std::uint32_t>(v));
    // The digits above the last eight are at most a 12-digit number.
    const std::uint64_t alto = v / 100000000;
    const auto bajo = static_cast<std::uint32_t>(v % 100000000);
    if (alto <= 0xFFFFFFFFu) {
        p = ponerCifras32(p, static_cast<std::uint32_t>(alto));
    } else {
        p = ponerCifras32(p, static_cast<std::uint32_t>(alto / 100000000));
        p = ponerOcho(p, static_cast<std::uint32_t>(alto % 100000000));
    }
    return ponerOcho(p, bajo);
}

inline char* ponerCifras128(char* p, Natural128 v) {
    if (v <= UINT64_MAX) return ponerCifras64(p, static_cast<std::uint64_t>(v));
    // The last sixteen digits, after the at most 23 above them.
    constexpr std::uint64_t diezA16 = 10000000000000000u;
    p = ponerCifras128(p, v / diezA16);
    const auto bajo = static_cast<std::uint64_t>(v % diezA16);
    return ponerOcho(ponerOcho(p, static_cast<std::uint32_t>(bajo / 100000000)),
                     static_cast<std::uint32_t>(bajo % 100000000));
}

// The widest type an integer argument is written as: 64 bits, or 128 for Entero128.
template <class T>
constexpr auto ensanchar(T valor) {
    if constexpr (std::is_same_v<T, Entero128>) {
        return valor;
    } else {
        return static_cast<std::int64_t>(valor);
    }
}

// Writes the integer at p, which has room for anchoMaximo of its type; gives the end.
template <class Ancho>
[[gnu::always_inline]] inline char* ponerEntero(char* p, Ancho valor) {
    using Natural = std::conditional_t<std::is_same_v<Ancho, Entero128>, Natural128, std::uint64_t>;
    auto resto = static_cast<Natural>(valor);
    if (valor < 0) {
        *p++ = '-';
        resto = 0 - resto;
    }
    if constexpr (std::is_same_v<Natural, Natural128>) {
        return ponerCifras128(p, resto);
    } else {
        return ponerCifras64(p, resto);
    }
}

// The most bytes a value of this type takes when written ("-9223372036854775808"), or
// 0 when there is no small bound (texts, reals).
template <class T>
constexpr std::size_t anchoMaximo() {
    using U = std::remove_cvref_t<T>;
    if constexpr (claseDe<U>() == Clase::caracter) {
        return 1;
    } else if constexpr (claseDe<U>() == Clase::entero) {
        return sizeof(U) <= 4 ? 11 : sizeof(U) <= 8 ? 20 : 40;
    } else {
        return 0;
    }
}

template <class T>
inline void escribirEntero(T valor) {
    constexpr std::size_t maximo = anchoMaximo<T>();
    if (tamanoSalida - salida.usado < maximo) vaciarSalida();
    char* const p = salida.datos + salida.usado;
    salida.usado += static_cast<std::size_t>(ponerEntero(p, ensanchar(valor)) - p);
}

// ---- One conversion, and a whole format ------------------------------------------------

template <class T>
inline void escribirValor(const Pieza& pieza, const T& valor) {
    using U = std::remove_cvref_t<T>;
    if constexpr (claseDe<U>() == Clase::entero) {
        if (pieza.tipo == 'd') {
            escribirEntero(valor);
        } else {
            // %o and %x show the 32-bit pattern of the value, as printf does.
            escribirEnBase(static_cast<std::uint32_t>(valor), pieza.tipo == 'o' ? 8u : 16u);
        }
    } else if constexpr (claseDe<U>() == Clase::real) {
        escribirReal(static_cast<double>(valor), pieza.precision);
    } else if constexpr (claseDe<U>() == Clase::caracter) {
        escribirBytes(&valor, 1);
    } else if constexpr (std::is_array_v<U>) {
        // A field: its text ends at its first NUL, and never past the field.
        escribirBytes(valor, strnlen(valor, std::extent_v<U>));
    } else {
        escribirBytes(valor, std::strlen(valor));
    }
}

template <class... Args, std::size_t... I>
[[gnu::always_inline]] inline void escribirPiezas(const Formato<Args...>& formato,
                                                  std::index_sequence<I...>,
                                                  const auto&... valores) {
    const char* texto = formato.texto().data();
    // Literals with integers and characters have a known bound: make room once, then
    // write without checking (the common "%d\n" costs one comparison).
    if constexpr (((anchoMaximo<Args>() > 0) && ...)) {
        const std::size_t cota = formato.texto().size() + (anchoMaximo<Args>() + ... + 0);
        if (cota <= tamanoSalida) {
            if (tamanoSalida - salida.usado < cota) vaciarSalida();
            char* p = salida.datos + salida.usado;
            const auto ponerValor = [&p](const Pieza& pieza, const auto& valor)
                __attribute__((always_inline)) {
                using U = std::remove_cvref_t<decltype(valor)>;
                if constexpr (std::is_same_v<U, char>) {
                    *p++ = valor;
                } else if (pieza.tipo == 'd') {
                    p = ponerEntero(p, ensanchar(valor));
                } else {
                    salida.usado = static_cast<std::size_t>(p - salida.datos);
                    escribirValor(pieza, valor);
                    p = salida.datos + salida.usado;
                }
            };
            ((p = ponerLiteral(p, texto, formato.pieza(I)), ponerValor(formato.pieza(I), valores)),
             ...);
            p = ponerLiteral(p, texto, formato.final());
            salida.usado = static_cast<std::size_t>(p - salida.datos);
            return;
        }
    }
    ((escribirLiteral(texto, formato.pieza(I)), escribirValor(formato.pieza(I), valores)), ...);
    escribirLiteral(texto, formato.final());
}

}  // namespace consola::detalle

namespace consola {

// A call, its format and the digit writer are forced inline: the format's pieces are then
// constants folded into the program's own loop. Left to itself GCC stops inlining part
// way, and countup runs 2.6 times the instructions.
template <class... Args>
[[gnu::always_inline]] inline void escribir(FormatoPara<Args...> formato, const Args&... valores) {
    detalle::escribirPiezas(formato, std::index_sequence_for<Args...>{}, valores...);
}

template <class... Args>
[[gnu::always_inline]] inline void escribirLinea(FormatoPara<Args...> formato,
                                                 const Args&... valores) {
    escribir(formato, valores...);
    detalle::escribirBytes("\n", 1);
}

}  // namespace consola

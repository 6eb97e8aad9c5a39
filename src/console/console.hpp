// The console: every byte a program reads or writes goes through here.
//
// Writing: escribir("...%d...", valor) writes the literal with its conversions filled in
// as printf fills them in the C locale (%d %o %x %c %s %f %.Nf, and %% for one '%');
// escribirLinea adds one newline. Output is kept in a large buffer and handed to the
// system when the program is about to wait for input and when the run ends. A write the
// system refuses ends the run with status 1 and "NAME: error de escritura" on standard
// error.
//
// Reading: every leer* function either gives a value or does not return. Text that is
// not a number at a number read is answered with "\nNo es un número válido, vuelve a
// intentarlo: " after dropping the rest of its line, and the read starts again. End of
// input before a read has taken anything ends the run at once with status 0 (after one
// newline when the output is a terminal). Words and lines longer than their field are
// cut at a UTF-8 character boundary.
//
// For the tools that show a dialogue as it happened: when the environment variable
// EJERCICIOS_LECTURAS names a descriptor, the reads are given the input one line at a
// time, as at a terminal, and each time the program must wait for more the console writes
// there one line "E S": the bytes of input given to it so far and the bytes of output it
// has written (all of it, as it is written first). Without the variable nothing changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/format.hpp"

namespace consola {

// Whitespace as the C locale has it: blank, tab, newline, vertical tab, form feed, return.
constexpr bool esBlanco(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A sign and a magnitude as a signed 32-bit integer; no value when it lies outside.
constexpr std::optional<std::int32_t> enteroConSigno(std::uint64_t magnitud, bool negativo) {
    constexpr std::uint64_t tope = std::uint64_t{1} << 31;
    if (magnitud > (negativo ? tope : tope - 1)) return std::nullopt;
    return negativo ? static_cast<std::int32_t>(0 - magnitud) : static_cast<std::int32_t>(magnitud);
}

// Writes the literal with its conversions filled in; escribirLinea adds a newline.
template <class... Args>
void escribir(FormatoPara<Args...> formato, const Args&... valores);
template <class... Args>
void escribirLinea(FormatoPara<Args...> formato, const Args&... valores);

std::int32_t leerEntero();  // "%d", " %d": a signed 32-bit value
float leerReal();           // "%f": the typed decimal rounded to single precision as strtof
char leerCaracter();        // " %c": whitespace skipped, then one byte
char leerByte();            // getchar: the next byte, newline included

// Text into a field: "%s" (whitespace skipped, then a run of non-whitespace bytes),
// "%[^\n]" (every byte up to the newline, which stays unread) and a line (every byte up
// to the newline, which is read and not stored).
template <std::size_t N>
void leerPalabra(char (&campo)[N]);
template <std::size_t N>
void leerRestoDeLinea(char (&campo)[N]);
template <std::size_t N>
void leerLinea(char (&campo)[N]);

// An integer read that reports its own failure: no value for text that is not a
// number, a number outside 32 bits, or end of input. Nothing is retried.
std::optional<std::int32_t> intentarLeerEntero();

// A typed decimal number exactly as typed: the value 0.cifras × 10^exponente, negative
// when negativo. Only the first digits are kept; when a non-zero digit was dropped after
// them a final '1' stands for it, which keeps every rounding to fewer digits exact.
struct Decimal {
    static constexpr std::size_t maximoCifras = 800;
    bool negativo = false;
    char cifras[maximoCifras + 2] = {};  // significant digits, no leading zero; the 1 and a NUL
    std::size_t cuantasCifras = 0;       // 0 for the value zero
    std::int64_t exponente = 0;
};

// A real read whose value the program turns into its own type (convertir gives an
// optional); a conversion that gives no value makes the text count as not a number.
template <class Conversion>
auto leerNumeroDecimal(Conversion convertir);

}  // namespace consola

// How the templates above do their work.
#include "console/reader.hpp"
#include "console/writer.hpp"

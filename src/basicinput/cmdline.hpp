// cmdline's two steps: listing the arguments it was started with, and turning an
// operand into a number by the atoi rules.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.hpp"

namespace cmdline {

// The count, then every argument with its number, the program's own name first.
// With a count of 0 only the count is written.
inline void listarArgumentos(int cuenta, const char* const textos[]) {
    consola::escribir("\nHemos recibido %d argumentos", cuenta);
    for (int indice = 0; indice < cuenta; ++indice) {
        consola::escribir("\nArgumento %d: %s", indice, textos[indice]);
    }
}

// The leading number of a text as atoi finds it: blanks, an optional sign, digits; a
// text with no number there is 0. No value when that number lies outside 32 bits.
inline std::optional<std::int32_t> convertirOperando(const char* texto) {
    while (consola::esBlanco(*texto)) ++texto;
    const bool negativo = *texto == '-';
    if (*texto == '-' || *texto == '+') ++texto;
    // Every digit is looked at, so a long number is refused however it ends; the
    // magnitude stops growing once it is past the range, and cannot overflow.
    constexpr std::uint64_t tope = std::uint64_t{1} << 31;
    std::uint64_t magnitud = 0;
    for (; *texto >= '0' && *texto <= '9'; ++texto) {
        if (magnitud <= tope) magnitud = magnitud * 10 + static_cast<unsigned>(*texto - '0');
    }
    return consola::enteroConSigno(magnitud, negativo);
}

}  // namespace cmdline

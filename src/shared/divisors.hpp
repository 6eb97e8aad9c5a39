// The divisors of a 32-bit number: their sums and the prime test, for every program
// that needs them. Each program gives them the names of its own exercise.
#pragma once

#include <cstdint>

namespace divisores {

// Calls visita(divisor, pareja) for each divisor of numero up to its square root, from 1
// upward, with its partner numero / divisor; between them the pairs hold every divisor,
// the root of a square being its own partner. Nothing for 0 and negative numbers. The
// visit returns false to stop. In 64 bits, so that divisor² cannot overflow near 2^31.
template <class Visita>
constexpr void recorrerParejas(std::int32_t numero, Visita visita) {
    const std::int64_t n = numero;
    for (std::int64_t divisor = 1; divisor * divisor <= n; ++divisor) {
        if (n % divisor == 0 && !visita(divisor, n / divisor)) return;
    }
}

// The sum of every divisor of numero, numero itself included; 0 for 0 and negative
// numbers. Exact: it can pass the 32-bit range, never 64 bits.
constexpr std::int64_t suma(std::int32_t numero) {
    std::int64_t total = 0;
    recorrerParejas(numero, [&total](std::int64_t divisor, std::int64_t pareja) {
        total += divisor;
        if (pareja != divisor) total += pareja;
        return true;
    });
    return total;
}

// The sum of the divisors of numero below numero itself (its proper divisors); 0 for 1,
// which has none, and for 0 and negative numbers.
constexpr std::int64_t sumaPropios(std::int32_t numero) {
    return numero <= 0 ? 0 : suma(numero) - numero;
}

// Prime: exactly two divisors, 1 and the number itself, so nothing below 2 is prime.
// Any divisor up to the root other than 1 answers no, and the search stops there.
constexpr bool esPrimo(std::int32_t numero) {
    if (numero < 2) return false;
    bool primo = true;
    recorrerParejas(numero, [&primo](std::int64_t divisor, std::int64_t) {
        primo = divisor == 1;
        return primo;
    });
    return primo;
}

}  // namespace divisores

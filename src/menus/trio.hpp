// The calculations of trio: three numbers in order, whether a number is prime and
// whether it is perfect.
#pragma once

#include <cstdint>

struct TresEnOrden {
    std::int32_t menor;
    std::int32_t medio;
    std::int32_t mayor;
};

// p, s and t from smallest to largest, ties included, by one chain of comparisons.
inline TresEnOrden ordenarTres(std::int32_t p, std::int32_t s, std::int32_t t) {
    if (p < s) {
        if (p < t) return s < t ? TresEnOrden{p, s, t} : TresEnOrden{p, t, s};
        return {t, p, s};
    }
    if (p < t) return {s, p, t};
    return t < s ? TresEnOrden{t, s, p} : TresEnOrden{s, t, p};
}

// Prime: exactly two divisors, 1 and the number itself, so nothing below 2 is prime.
// A number with a divisor other than 1 and itself has one no larger than its square
// root, so only candidates up to the root are tried.
inline bool esPrimo(std::int32_t numero) {
    if (numero < 2) return false;
    const std::int64_t n = numero;
    for (std::int64_t divisor = 2; divisor * divisor <= n; ++divisor) {
        if (n % divisor == 0) return false;
    }
    return true;
}

// Perfect: positive and equal to the sum of its divisors below itself (6, 28, 496...).
// Each divisor up to the square root comes with its partner numero / divisor; the root
// of a square is counted once. The sum is kept in 64 bits, where it cannot overflow.
inline bool esPerfecto(std::int32_t numero) {
    if (numero < 2) return false;  // 1 has no divisor below itself; the rest are not positive
    const std::int64_t n = numero;
    std::int64_t suma = 1;  // 1 divides every number; its partner is the number itself
    for (std::int64_t divisor = 2; divisor * divisor <= n; ++divisor) {
        if (n % divisor == 0) {
            const std::int64_t pareja = n / divisor;
            suma += divisor;
            if (pareja != divisor) suma += pareja;
        }
    }
    return suma == n;
}

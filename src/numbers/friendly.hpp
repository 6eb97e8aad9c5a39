// The divisor sum behind the amicable test of friendly.
#pragma once

#include <cstdint>

// The sum of the divisors of numero below numero itself, exact in 64 bits (it can pass
// the 32-bit range); 0 for numbers below 2, which have no such divisor (1 has only
// itself). Every divisor up to the square root comes with its partner numero / divisor,
// so only candidates up to the root are tried; the root of a square is counted once.
inline std::int64_t sumaDivisores(std::int32_t numero) {
    if (numero < 2) return 0;
    const std::int64_t n = numero;
    std::int64_t suma = 1;  // 1 divides every number; its partner is the number itself
    for (std::int64_t divisor = 2; divisor * divisor <= n; ++divisor) {
        if (n % divisor == 0) {
            const std::int64_t pareja = n / divisor;
            suma += divisor;
            if (pareja != divisor) suma += pareja;
        }
    }
    return suma;
}

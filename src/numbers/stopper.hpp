// The prime test that lets a number end stopper.
#pragma once

#include <cstdint>

// True when numero is prime: at least 2 and divisible by no number from 2 to numero - 1.
// A divisor above the square root has a partner below it, so the candidates stop at the
// root (the root itself included, for squares of primes); 64-bit so that the square of
// the candidate cannot overflow near the largest 32-bit value.
inline bool esPrimo(std::int32_t numero) {
    if (numero < 2) return false;
    const std::int64_t n = numero;
    for (std::int64_t divisor = 2; divisor * divisor <= n; ++divisor) {
        if (n % divisor == 0) return false;
    }
    return true;
}

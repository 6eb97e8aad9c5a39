// The calculations of trio: three numbers in order, whether a number is prime and
// whether it is perfect.
#pragma once

#include <cstdint>

#include "shared/divisors.hpp"

namespace trio {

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

// Prime: exactly two divisors, 1 and the number itself.
using divisores::esPrimo;

// Perfect: positive and equal to the sum of its divisors below itself (6, 28, 496...).
inline bool esPerfecto(std::int32_t numero) {
    return numero > 0 && divisores::sumaPropios(numero) == numero;
}

}  // namespace trio

// The divisor sum behind the amicable test of friendly.
#pragma once

#include <cstdint>

#include "shared/divisors.hpp"

namespace friendly {

// The sum of the divisors of numero below numero itself, exact in 64 bits (it can pass
// the 32-bit range); 0 for numbers below 2, which have no such divisor (1 has only
// itself).
inline std::int64_t sumaDivisores(std::int32_t numero) { return divisores::sumaPropios(numero); }

}  // namespace friendly

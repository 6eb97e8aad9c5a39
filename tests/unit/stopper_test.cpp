// esPrimo tries candidates only up to the square root; it must give what trying every
// candidate from 2 to the number minus 1 gives.
#include "numbers/stopper.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Prime as the program defines it: no candidate from 2 to numero - 1 divides it, and
// numbers below 2 are never prime.
bool esPrimoProbandoCadaCandidato(std::int32_t numero) {
    if (numero < 2) return false;
    for (std::int32_t divisor = 2; divisor < numero; ++divisor) {
        if (numero % divisor == 0) return false;
    }
    return true;
}

TEST(EsPrimo, IgualQueProbarCadaCandidatoDeMenos10A200000) {
    for (std::int32_t n = -10; n <= 200000; ++n) {
        ASSERT_EQ(esPrimo(n), esPrimoProbandoCadaCandidato(n)) << "n = " << n;
    }
}

// Near the largest 32-bit value, where the square of a candidate leaves 32 bits.
class EsPrimoCercaDelLimite : public testing::TestWithParam<std::int32_t> {};

TEST_P(EsPrimoCercaDelLimite, IgualQueProbarCadaCandidato) {
    EXPECT_EQ(esPrimo(GetParam()), esPrimoProbandoCadaCandidato(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Muestra, EsPrimoCercaDelLimite,
    testing::Values(2147483647,   // prime, the largest value
                    2147483629,   // prime
                    2147483646,   // even
                    2095133040,   // highly composite
                    2147395600,   // 46340^2
                    2147117569,   // 46337^2: its only divisor is the root
                    2146654199),  // 46327 * 46337: both factors just below the root
    [](const testing::TestParamInfo<std::int32_t>& caso) {
        return "n_" + std::to_string(caso.param);
    });

}  // namespace

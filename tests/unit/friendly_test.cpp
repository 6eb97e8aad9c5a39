// sumaDivisores tries candidates only up to the square root; it must give what trying
// every candidate below the number gives.
#include "numbers/friendly.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// The divisor sum the amicable test is defined by: every candidate from 1 to numero - 1.
std::int64_t sumaProbandoCadaCandidato(std::int32_t numero) {
    std::int64_t suma = 0;
    for (std::int32_t divisor = 1; divisor < numero; ++divisor) {
        if (numero % divisor == 0) suma += divisor;
    }
    return suma;
}

struct Tramo {
    std::int32_t desde;
    std::int32_t hasta;
};

void PrintTo(const Tramo& tramo, std::ostream* salida) {
    *salida << tramo.desde << ".." << tramo.hasta;
}

// Every n from -10 to 200000. Trying every candidate costs n divisions for each n, so the
// range is cut where the work is about even, and the slices run side by side.
class SumaDivisoresPorTramos : public testing::TestWithParam<Tramo> {};

TEST_P(SumaDivisoresPorTramos, IgualQueProbarCadaCandidato) {
    for (std::int32_t n = GetParam().desde; n <= GetParam().hasta; ++n) {
        ASSERT_EQ(sumaDivisores(n), sumaProbandoCadaCandidato(n)) << "n = " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeMenos10A200000, SumaDivisoresPorTramos,
    testing::Values(Tramo{-10, 70711}, Tramo{70712, 100000}, Tramo{100001, 122474},
                    Tramo{122475, 141421}, Tramo{141422, 158114}, Tramo{158115, 173205},
                    Tramo{173206, 187083}, Tramo{187084, 200000}),
    [](const testing::TestParamInfo<Tramo>& caso) {
        return "hasta_" + std::to_string(caso.param.hasta);
    });

// Near the largest 32-bit value, where the square of a candidate leaves 32 bits.
class SumaDivisoresCercaDelLimite : public testing::TestWithParam<std::int32_t> {};

TEST_P(SumaDivisoresCercaDelLimite, IgualQueProbarCadaCandidato) {
    EXPECT_EQ(sumaDivisores(GetParam()), sumaProbandoCadaCandidato(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Muestra, SumaDivisoresCercaDelLimite,
    testing::Values(2147483647,   // prime, the largest value
                    2147483646,   // 2 * 3^2 * 7 * 11 * 31 * 151 * 331
                    2095133040,   // highly composite; its sum passes 32 bits
                    2147395600,   // 46340^2: the root is counted once
                    2147117569),  // 46337^2, a prime squared: only 1 and the root
    [](const testing::TestParamInfo<std::int32_t>& caso) {
        return "n_" + std::to_string(caso.param);
    });

}  // namespace

#include "menus/household.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Single precision, (altura × anchura) first: 0.3 × 3.3 × 0.1 rounds to a different
// float when worked right to left or in double and rounded once (both give 0x1.958108p-4).
TEST(CalcularCostePintura, MultipliesInSinglePrecisionLeftToRight) {
    EXPECT_EQ(calcularCostePintura(2.5f, 4.0f, 3.0f), 30.0f);
    EXPECT_EQ(calcularCostePintura(0.3f, 3.3f, 0.1f), 0x1.958106p-4f);
}

TEST(CalcularMesString, NamesEveryMonth) {
    const char* nombres[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                             "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    for (std::int32_t mes = 1; mes <= 12; ++mes) {
        EXPECT_STREQ(calcularMesString(mes), nombres[mes - 1]) << "mes " << mes;
    }
}

TEST(IntercambiarValores, ExchangesZerosToo) {
    const std::int32_t casos[][2] = {{3, 8}, {0, 8}, {8, 0}, {-2147483647 - 1, 2147483647}};
    for (const auto& caso : casos) {
        std::int32_t primero = caso[0];
        std::int32_t segundo = caso[1];
        intercambiarValores(primero, segundo);
        EXPECT_EQ(primero, caso[1]);
        EXPECT_EQ(segundo, caso[0]);
    }
}

// Every candidate from 1 to n, as the sum is defined; nothing for 0 and negatives.
// The counter is unsigned so that it can pass 2147483647 when n is that value.
std::int64_t sumaProbandoCadaCandidato(std::int32_t numero) {
    if (numero <= 0) return 0;
    const auto n = static_cast<std::uint32_t>(numero);
    std::int64_t suma = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (n % i == 0) suma += i;
    }
    return suma;
}

// Every n from -10 to 200000. Trying every candidate of every n one number at a time
// would take half a minute here, so the same candidates are swept the other way round:
// each i from 1 to the bound is added to every n it divides.
TEST(SumaDivisores, EqualsTheSumOverEveryCandidateUpTo200000) {
    constexpr std::int32_t tope = 200000;
    std::vector<std::int64_t> suma(tope + 1, 0);
    for (std::int32_t i = 1; i <= tope; ++i) {
        for (std::int32_t n = i; n <= tope; n += i) suma[static_cast<std::size_t>(n)] += i;
    }
    for (std::int32_t n = -10; n <= tope; ++n) {
        const std::int64_t esperada = n <= 0 ? 0 : suma[static_cast<std::size_t>(n)];
        ASSERT_EQ(sumaDivisores(n), esperada) << "n = " << n;
    }
}

// Near the top of the 32-bit range, against the plain loop itself: the largest value
// (a prime), another prime, the largest square (46340²), highly composite numbers whose
// sums pass the 32-bit range, and a perfect number.
class SumaDivisoresGrande : public testing::TestWithParam<std::int32_t> {};

TEST_P(SumaDivisoresGrande, EqualsTheSumOverEveryCandidate) {
    EXPECT_EQ(sumaDivisores(GetParam()), sumaProbandoCadaCandidato(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Muestra, SumaDivisoresGrande,
                         testing::Values(2147483647, 2147483629, 2147483646, 2147395600,
                                         2095133040, 33550336));

}  // namespace

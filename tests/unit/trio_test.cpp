#include "menus/trio.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every arrangement of three values drawn from three, so every tie and every path of the
// chain, plus the extremes of 32 bits.
TEST(OrdenarTres, GivesEveryInputInNonDecreasingOrder) {
    const std::int32_t valores[] = {-2147483647 - 1, 0, 2147483647};
    for (std::int32_t p : valores) {
        for (std::int32_t s : valores) {
            for (std::int32_t t : valores) {
                std::array<std::int32_t, 3> esperado = {p, s, t};
                std::sort(esperado.begin(), esperado.end());
                const TresEnOrden orden = ordenarTres(p, s, t);
                EXPECT_EQ((std::array<std::int32_t, 3>{orden.menor, orden.medio, orden.mayor}), esperado)
                    << p << " " << s << " " << t;
            }
        }
    }
}

// What trying every candidate from 1 to n finds: how many divide n and their sum.
struct Divisores {
    std::int64_t cuantos = 0;
    std::int64_t suma = 0;
};

// The plain loop over every candidate; nothing for 0 and negatives. The counter is
// unsigned so that it can pass 2147483647 when n is that value.
Divisores probandoCadaCandidato(std::int32_t numero) {
    Divisores d;
    if (numero <= 0) return d;
    const auto n = static_cast<std::uint32_t>(numero);
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (n % i == 0) {
            ++d.cuantos;
            d.suma += i;
        }
    }
    return d;
}

// Prime: exactly two divisors. Perfect: positive, and its divisors below itself add up to it.
void compararCon(std::int32_t n, const Divisores& d) {
    ASSERT_EQ(esPrimo(n), d.cuantos == 2) << "n = " << n;
    ASSERT_EQ(esPerfecto(n), n > 0 && d.suma - n == n) << "n = " << n;
}

// Every n from -10 to 200000. Trying every candidate of every n one number at a time
// would take half a minute here, so the same candidates are swept the other way round:
// each i from 1 to the bound counts for every n it divides.
TEST(EsPrimoYEsPerfecto, AgreeWithEveryCandidateUpTo200000) {
    constexpr std::int32_t tope = 200000;
    std::vector<Divisores> divisores(tope + 1);
    for (std::int32_t i = 1; i <= tope; ++i) {
        for (std::int32_t n = i; n <= tope; n += i) {
            ++divisores[static_cast<std::size_t>(n)].cuantos;
            divisores[static_cast<std::size_t>(n)].suma += i;
        }
    }
    for (std::int32_t n = -10; n <= tope; ++n) {
        compararCon(n, n <= 0 ? Divisores{} : divisores[static_cast<std::size_t>(n)]);
        if (HasFatalFailure()) return;  // the first difference is enough
    }
}

TEST(EsPerfecto, FindsTheFivePerfectNumbersOf32Bits) {
    for (std::int32_t n : {6, 28, 496, 8128, 33550336}) EXPECT_TRUE(esPerfecto(n)) << n;
    for (std::int32_t n : {-6, 0, 1, 27, 33550335}) EXPECT_FALSE(esPerfecto(n)) << n;
}

// Near the top of the 32-bit range, against the plain loop itself: the largest value
// (a prime), another prime, the largest square (46340²) and highly composite numbers.
class PrimoYPerfectoGrande : public testing::TestWithParam<std::int32_t> {};

TEST_P(PrimoYPerfectoGrande, AgreeWithEveryCandidate) {
    compararCon(GetParam(), probandoCadaCandidato(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Muestra, PrimoYPerfectoGrande,
                         testing::Values(2147483647, 2147483629, 2147483646, 2147395600,
                                         2095133040));

}  // namespace

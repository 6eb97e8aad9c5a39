#include "menus/trio.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

using namespace trio;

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
                EXPECT_EQ((std::array<std::int32_t, 3>{orden.menor, orden.medio, orden.mayor}),
                          esperado)
                    << p << " " << s << " " << t;
            }
        }
    }
}

// Perfect: positive, and its divisors below itself add up to it; so not 0, whose sum of
// such divisors is 0 too.
TEST(EsPerfecto, FindsTheFivePerfectNumbersOf32Bits) {
    for (std::int32_t n : {6, 28, 496, 8128, 33550336}) EXPECT_TRUE(esPerfecto(n)) << n;
    for (std::int32_t n : {-6, 0, 1, 27, 33550335}) EXPECT_FALSE(esPerfecto(n)) << n;
}

}  // namespace

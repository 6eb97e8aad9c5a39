#include "numbers/friendly.hpp"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// friendly's sum leaves the number itself out, so 1 has none and a perfect number
// equals its own sum.
TEST(SumaDivisores, LeavesTheNumberItselfOut) {
    struct Caso {
        std::int32_t numero;
        std::int64_t suma;
    };
    const Caso casos[] = {
        {1, 0},
        {6, 6},
        {10, 8},
        {12, 16},
        {220, 284},
        {284, 220},
        {2095133040, INT64_C(8794170000)},  // past 32 bits
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(friendly::sumaDivisores(caso.numero), caso.suma) << caso.numero;
    }
}

}  // namespace

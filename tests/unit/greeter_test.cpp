#include "loops/greeter.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

std::int64_t saludosPara(std::int32_t veces) {
    std::int64_t saludos = 0;
    saludar(veces, [&saludos] { ++saludos; });
    return saludos;
}

// The largest and smallest 32-bit counts: the loop must stop exactly at the bound.
TEST(Saludar, GreetsExactlyVecesTimesUpToTheLargest32BitValue) {
    constexpr auto maximo = std::numeric_limits<std::int32_t>::max();
    constexpr auto minimo = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(saludosPara(maximo), maximo);
    EXPECT_EQ(saludosPara(3), 3);
    EXPECT_EQ(saludosPara(0), 0);
    EXPECT_EQ(saludosPara(minimo), 0);
}

}  // namespace

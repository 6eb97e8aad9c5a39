#include "loops/greeter.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// How many greetings saludar gives; a loop that runs past veces fails instead of hanging.
std::int64_t saludosPara(std::int32_t veces) {
    const std::int64_t tope = veces > 0 ? veces : 0;
    std::int64_t saludos = 0;
    saludar(veces, [&] {
        if (++saludos > tope) throw std::logic_error("greeted more times than asked");
    });
    return saludos;
}

// The loop must stop exactly at the largest 32-bit count, and give none for the smallest.
TEST(Saludar, GreetsExactlyVecesTimesUpToTheLargest32BitValue) {
    constexpr auto maximo = std::numeric_limits<std::int32_t>::max();
    constexpr auto minimo = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(saludosPara(maximo), maximo);
    EXPECT_EQ(saludosPara(3), 3);
    EXPECT_EQ(saludosPara(0), 0);
    EXPECT_EQ(saludosPara(minimo), 0);
}

}  // namespace

#include "formulas/quadratic.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

namespace {

TEST(RaizCuadrada, GivesTheValuesOfTheIteration) {
    struct Caso {
        float n;
        float raiz;
    };
    const Caso casos[] = {
        {0.0f, 0.0f},               // no update: no division by a zero estimate
        {0.0001f, 0.0001f / 2.0f},  // within the tolerance from the start
        {1.0f, 1.0f},               // four updates
        {4.0f, 2.0f},               // no update
        {9.0f, 3.0f + 0x1p-16f},    // three updates stop just above 3
    };
    for (const Caso& caso : casos) EXPECT_EQ(raizCuadrada(caso.n), caso.raiz) << "n = " << caso.n;
    const float raizDeDos = raizCuadrada(2.0f);
    EXPECT_LE(std::fabs(raizDeDos * raizDeDos - 2.0f), 0.0001f);
    EXPECT_EQ(std::round(raizDeDos * 100.0f), 141.0f);  // prints as 1.41
}

// The iteration with no stop but the tolerance, given a generous number of updates;
// no value when the tolerance is not met by then.
std::optional<float> hastaLaTolerancia(float n) {
    float estimacion = n / 2.0f;
    for (int actualizaciones = 0; actualizaciones < 1000; ++actualizaciones) {
        if (!(estimacion * estimacion - n > 0.0001f || n - estimacion * estimacion > 0.0001f)) {
            return estimacion;
        }
        estimacion = (n / estimacion + estimacion) / 2.0f;
    }
    return std::nullopt;
}

float comoReal(std::uint32_t bits) {
    float valor = 0.0f;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

// Across the whole range of finite floats: where the tolerance is ever met the result is
// the iteration's own; elsewhere (only from 2^10 up) it ends on a value the update gives
// back unchanged, a neighbour of the true root. 1500 is the discriminant of A = 1, B = 40,
// C = 25.
TEST(RaizCuadrada, EndsOnEveryArgumentAndKeepsTheIterationsResult) {
    int sinTolerancia = 0;
    const auto comprobar = [&](float n) {
        const float raiz = raizCuadrada(n);
        if (const auto esperada = hastaLaTolerancia(n)) {
            ASSERT_EQ(raiz, *esperada) << "n = " << n;
            return;
        }
        ++sinTolerancia;
        ASSERT_GE(n, 1024.0f);
        ASSERT_EQ((n / raiz + raiz) / 2.0f, raiz) << "n = " << n;
        const float exacta = std::sqrt(n);
        ASSERT_LE(std::fabs(raiz - exacta), std::nextafter(exacta, INFINITY) - exacta)
            << "n = " << n;
    };
    comprobar(1500.0f);
    ASSERT_EQ(sinTolerancia, 1);
    const std::uint32_t hasta = 0x7f7fffff;  // the bits of the largest float
    for (std::uint32_t bits = 0; bits <= hasta; bits += 8191) comprobar(comoReal(bits));
    comprobar(comoReal(hasta));
    EXPECT_GT(sinTolerancia, 1000);  // the sweep does reach arguments that never converge
}

TEST(CalcularRaices, PlusSignFirstAndZerosWithoutRealRoots) {
    struct Caso {
        float A, B, C;
        float raiz1, raiz2;
    };
    const Caso casos[] = {
        {1.0f, -5.0f, 6.0f, 3.0f, 2.0f},  {2.0f, -7.0f, 3.0f, 3.0f, 0.5f},
        {1.0f, 0.0f, -4.0f, 2.0f, -2.0f}, {1.0f, 2.0f, 1.0f, -1.0f, -1.0f},
        {1.0f, 0.0f, 1.0f, 0.0f, 0.0f},  // discriminant -4
    };
    for (const Caso& caso : casos) {
        float raiz1 = 99.0f;
        float raiz2 = 99.0f;
        calcularRaices(caso.A, caso.B, caso.C, raiz1, raiz2);
        EXPECT_EQ(raiz1, caso.raiz1) << caso.A << " " << caso.B << " " << caso.C;
        EXPECT_EQ(raiz2, caso.raiz2) << caso.A << " " << caso.B << " " << caso.C;
    }
}

}  // namespace

#include "menus/household.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "console_harness.hpp"

namespace {

using namespace household;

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

// The year goes on past the 32-bit range: a December of the largest 32-bit year is
// followed by January of the year after it.
TEST(CalcularConsumoAgua, CarriesTheYearPastThe32BitRange) {
    float consumoTotal = 60.0f;
    std::int32_t mes = 12;
    std::int64_t anio = std::numeric_limits<std::int32_t>::max();
    const auto ejecucion =
        prueba::conEntrada("1\n5\n", [&] { calcularConsumoAgua(consumoTotal, mes, anio); });
    EXPECT_FALSE(ejecucion.fin.has_value());
    EXPECT_EQ(ejecucion.salida,
              "¿Cuántos meses quieres introducir? Introduce el consumo de agua del mes 1: ");
    EXPECT_EQ(mes, 1);
    EXPECT_EQ(anio, INT64_C(2147483648));
    EXPECT_EQ(consumoTotal, 65.0f);
}

// household's sum counts the number itself among its divisors.
TEST(SumaDivisores, CountsTheNumberItself) {
    struct Caso {
        std::int32_t numero;
        std::int64_t suma;
    };
    const Caso casos[] = {
        {1, 1},
        {6, 12},
        {7, 8},
        {12, 28},
        {28, 56},
        {0, 0},
        {-6, 0},
        {2147483647, INT64_C(2147483648)},   // a prime: itself and 1, past 32 bits
        {2095133040, INT64_C(10889303040)},  // 1600 divisors
    };
    for (const Caso& caso : casos) EXPECT_EQ(sumaDivisores(caso.numero), caso.suma) << caso.numero;
}

}  // namespace

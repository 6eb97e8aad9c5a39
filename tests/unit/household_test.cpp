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

}  // namespace

// ledger's money: the exact conversion of typed amounts to cents, the 64-bit limits of
// the balance, and cents written as "%.2f" writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "basicinput/ledger.hpp"
#include "console_harness.hpp"

namespace {

constexpr std::int64_t maximo = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minimo = std::numeric_limits<std::int64_t>::min();

// What `cuerpo` writes with `entrada` typed.
template <class Cuerpo>
std::string conEntrada(const std::string& entrada, Cuerpo cuerpo) {
    return prueba::conEntrada(entrada, cuerpo).salida;
}

// The typed text as the console reads it, handed to `convertir`; gives what that said.
template <class Convertir>
std::optional<std::int64_t> convertirTexto(const std::string& texto, Convertir convertir) {
    std::optional<std::int64_t> visto;
    conEntrada(texto + "\n", [&] {
        consola::leerNumeroDecimal([&](const consola::Decimal& decimal) {
            visto = convertir(decimal);
            return std::optional<int>{0};  // every text ends the read: one look is enough
        });
    });
    return visto;
}

TEST(CentimosDe, RoundsTheTypedDigitsToTheNearestCentHalvesAwayFromZero) {
    struct Caso {
        std::string texto;
        std::optional<std::int64_t> esperado;
    } casos[] = {
        {"0", 0},
        {"-0.00", 0},
        {"100", 10000},
        {"-50.5", -5050},
        {"1000000.01", 100000001},
        {"0.005", 1},
        {"-0.005", -1},
        {"0.004999999", 0},
        {"-0.0049", 0},
        {"2.675", 268},
        {"-2.665", -267},
        {"0.00500000000000000000000000001", 1},
        {"0.00499999999999999999999999999", 0},
        {"00012.3400", 1234},
        {".5", 50},
        {"1e2", 10000},
        {"1.5E-2", 2},
        {"125e-5", 0},
        {"-0.1e1", -100},
        {"1e-999999999999", 0},
        {"9.2e16", 9'200'000'000'000'000'000},
        {"92233720368547758.07", maximo},
        {"92233720368547758.0749", maximo},
        {"-92233720368547758.08", minimo},
        {"92233720368547758.075", std::nullopt},
        {"-92233720368547758.085", std::nullopt},
        {"1e17", std::nullopt},
        {"1e999999999999", std::nullopt},
        {"1" + std::string(900, '0'), std::nullopt},
        // Long texts: many leading zeros, a long tail after the digits that decide the cents.
        {"0." + std::string(850, '0') + "9", 0},
        {"1.004" + std::string(700, '9'), 100},
        {"-1.005" + std::string(700, '0') + "1", -101},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(convertirTexto(caso.texto, ledger::centimosDe), caso.esperado) << caso.texto;
    }
}

TEST(ConvertirImporte, RefusesAnAmountThatWouldTakeTheBalanceBeyondSixtyFourBits) {
    struct Caso {
        std::int64_t saldo;
        const char* texto;
        std::optional<std::int64_t> esperado;
    } casos[] = {
        {maximo - 1, "0.01", 1},
        {maximo, "0.01", std::nullopt},
        {maximo, "0", 0},
        {maximo, "-0.01", -1},
        {minimo + 1, "-0.01", -1},
        {minimo, "-0.01", std::nullopt},
        {minimo, "92233720368547758.07", maximo},
        {-1, "-92233720368547758.07", -maximo},
        {-2, "-92233720368547758.07", std::nullopt},
        {0, "-92233720368547758.08", minimo},
        {1, "92233720368547758.07", std::nullopt},
    };
    for (const auto& caso : casos) {
        const auto convertir = [&](const consola::Decimal& decimal) {
            return ledger::convertirImporte(decimal, caso.saldo);
        };
        EXPECT_EQ(convertirTexto(caso.texto, convertir), caso.esperado)
            << caso.saldo << " + " << caso.texto;
    }
}

TEST(EscribirCentimos, WritesUnitsAndTwoDecimalsWithNoNegativeZero) {
    struct Caso {
        std::int64_t centimos;
        const char* esperado;
    } casos[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {-50, "-0.50"},
        {-99, "-0.99"},
        {-100, "-1.00"},
        {4950, "49.50"},
        {-2000, "-20.00"},
        {100000001, "1000000.01"},
        {maximo, "92233720368547758.07"},
        {minimo, "-92233720368547758.08"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(conEntrada("", [&] { ledger::escribirCentimos(caso.centimos); }), caso.esperado)
            << caso.centimos;
    }
}

}  // namespace

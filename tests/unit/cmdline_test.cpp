// cmdline: the listing, down to a start with no arguments at all (which a Linux shell
// cannot produce), and the operand conversion by the atoi rules with its range refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "basicinput/cmdline.hpp"
#include "console_harness.hpp"

namespace {

// What `cuerpo` writes through the console.
template <class Cuerpo>
std::string loQueEscribe(Cuerpo cuerpo) {
    return prueba::conEntrada("", cuerpo).salida;
}

TEST(ListarArgumentos, WritesTheCountThenEachArgumentWithItsNumber) {
    const char* ninguno[] = {nullptr};
    const char* nombreVacio[] = {"", nullptr};
    const char* tres[] = {"./cmdline", "3", "dos palabras", nullptr};
    struct Caso {
        int cuenta;
        const char* const* textos;
        const char* esperado;
    } casos[] = {
        {0, ninguno, "\nHemos recibido 0 argumentos"},
        {1, nombreVacio, "\nHemos recibido 1 argumentos\nArgumento 0: "},
        {3, tres,
         "\nHemos recibido 3 argumentos\nArgumento 0: ./cmdline\nArgumento 1: 3"
         "\nArgumento 2: dos palabras"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(loQueEscribe([&] { cmdline::listarArgumentos(caso.cuenta, caso.textos); }),
                  caso.esperado)
            << "count " << caso.cuenta;
    }
}

TEST(ConvertirOperando, TakesTheLeadingNumberAndRefusesOneBeyondThirtyTwoBits) {
    struct Caso {
        const char* texto;
        std::optional<std::int32_t> esperado;
    } casos[] = {
        {"7", 7},
        {"-3", -3},
        {"+5", 5},
        {"12x", 12},
        {" \t\n\v\f\r42", 42},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"4 5", 4},
        {"000000000000000000000012", 12},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999999x", std::nullopt},
        {"  -4294967296", std::nullopt},
        // 2^64 + 1 and -(2^64 + 7): a magnitude that kept growing past the range would
        // wrap round 64 bits to 1 and -7
        {"18446744073709551617", std::nullopt},
        {"-18446744073709551623", std::nullopt},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(cmdline::convertirOperando(caso.texto), caso.esperado)
            << '"' << caso.texto << '"';
    }
}

}  // namespace

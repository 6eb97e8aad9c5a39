// opcion2 asks for a day until it gets one from 1 to 7 and shows it; opcion4 adds the week.
#include "traininglog/runlog.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "console_harness.hpp"

namespace {

using runlog::Semana;

constexpr std::int32_t maximo = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t minimo = std::numeric_limits<std::int32_t>::min();

// Position 0 holds a value no day has, so that reading it shows in every result.
constexpr std::int32_t fueraDeLaSemana = 1000;

// Runs opcion2 with this typed input; gives what it wrote, and says whether the run
// ended at the end of input.
std::string ejecutar(const std::string& tecleado, const Semana& semana, bool& terminada) {
    const auto ejecucion = prueba::conEntrada(tecleado, [&] { runlog::opcion2(semana); });
    terminada = ejecucion.fin.has_value();
    EXPECT_EQ(ejecucion.fin.value_or(0), 0);
    return ejecucion.salida;
}

const std::string pregunta = "\nDime el día del que quieres saber los km: ";
const std::string error =
    "\nPájaro, ese valor no es correcto,  tiene que ser entre 1 y 7 inclusive";
const std::string regla = "\n##################################\n";

const Semana semana = {fueraDeLaSemana, 12, 0, -3, 42, maximo, 7, minimo};

TEST(Opcion2, ShowsEachDayWithItsOwnMessage) {
    struct Caso {
        const char* dia;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"1\n", "\nEl lunes hiciste 12 km \t\t:)\n"},
        {"2\n", "\nEl martes hiciste 0 km \t:)\n"},
        {"3\n", "\nEl miércoles hiciste -3 km \t:)\n"},
        {"4\n", "\nEl jueves hiciste 42 km \t:)\n"},
        {"5\n", "\nEl viernes hiciste 2147483647 km \t:)\n"},
        {"6\n", "\nEl sábado hiciste 7 km \t:)\n"},
        {"7\n", "\nEl domingo hiciste -2147483648 km \t:)\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dia);
        bool terminada = false;
        EXPECT_EQ(ejecutar(caso.dia, semana, terminada), pregunta + regla + caso.mensaje + regla);
        EXPECT_FALSE(terminada);
    }
}

TEST(Opcion2, AsksAgainUntilTheDayIsFromOneToSeven) {
    bool terminada = false;
    EXPECT_EQ(ejecutar("0\n8\n-1\n3\n", semana, terminada),
              pregunta + error + pregunta + error + pregunta + error + pregunta + regla +
                  "\nEl miércoles hiciste -3 km \t:)\n" + regla);
    EXPECT_FALSE(terminada);
}

TEST(Opcion2, EndOfInputWhileAskingEndsTheRun) {
    bool terminada = false;
    EXPECT_EQ(ejecutar("9\n", semana, terminada), pregunta + error + pregunta);
    EXPECT_TRUE(terminada);
}

TEST(Opcion4, AddsTheSevenDaysExactly) {
    struct Caso {
        Semana semana;
        std::int64_t total;
    };
    const Caso casos[] = {
        {{fueraDeLaSemana, 5, 0, 10, 0, 8, 0, 12}, 35},
        {{fueraDeLaSemana, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{fueraDeLaSemana, -1, 0, 0, 0, 0, 0, 0}, -1},
        {{fueraDeLaSemana, 0, 0, 0, 0, 0, 0, 9}, 9},
        {{fueraDeLaSemana, maximo, maximo, maximo, maximo, maximo, maximo, maximo},
         INT64_C(15032385529)},
        {{fueraDeLaSemana, minimo, minimo, minimo, minimo, minimo, minimo, minimo},
         INT64_C(-15032385536)},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(runlog::opcion4(caso.semana), caso.total);
    }
}

}  // namespace

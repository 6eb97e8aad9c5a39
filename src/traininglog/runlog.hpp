// The week of runlog and the two options that work on it as functions of their own.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace runlog {

constexpr int diasSemana = 7;

// Kilometres by day number, 1 (Monday) to 7 (Sunday); position 0 is never used.
using Semana = std::int32_t[diasSemana + 1];

// Asks for a day until one from 1 to 7 is given, then shows that day's kilometres.
inline void opcion2(const Semana& kmSemana) {
    std::int32_t dia = 0;
    for (;;) {
        consola::escribir("\nDime el día del que quieres saber los km: ");
        dia = consola::leerEntero();
        if (dia >= 1 && dia <= diasSemana) break;
        consola::escribir(
            "\nPájaro, ese valor no es correcto,  tiene que ser entre 1 y 7 inclusive");
    }
    consola::escribirLinea("\n##################################");
    const std::int32_t km = kmSemana[dia];
    switch (dia) {
        case 1:
            consola::escribir("\nEl lunes hiciste %d km \t\t:)\n", km);
            break;
        case 2:
            consola::escribir("\nEl martes hiciste %d km \t:)\n", km);
            break;
        case 3:
            consola::escribir("\nEl miércoles hiciste %d km \t:)\n", km);
            break;
        case 4:
            consola::escribir("\nEl jueves hiciste %d km \t:)\n", km);
            break;
        case 5:
            consola::escribir("\nEl viernes hiciste %d km \t:)\n", km);
            break;
        case 6:
            consola::escribir("\nEl sábado hiciste %d km \t:)\n", km);
            break;
        default:
            consola::escribir("\nEl domingo hiciste %d km \t:)\n", km);
    }
    consola::escribirLinea("\n##################################");
}

// The week's total, exact: seven 32-bit days cannot leave 64 bits.
inline std::int64_t opcion4(const Semana& kmSemana) {
    std::int64_t total = 0;
    for (int dia = 1; dia <= diasSemana; ++dia) total += kmSemana[dia];
    return total;
}

}  // namespace runlog

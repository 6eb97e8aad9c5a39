// The week of runlog and the two options that work on it as functions of their own.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace runlog {

constexpr int diasSemana = 7;

// Kilometres by day number, 1 (Monday) to 7 (Sunday); position 0 is never used.
using Semana = std::int32_t[diasSemana + 1];

// What option 2 says of each day, Monday first.
inline constexpr consola::Formato<std::int32_t> mensajesDia[diasSemana] = {
    "\nEl lunes hiciste %d km \t\t:)\n",   "\nEl martes hiciste %d km \t:)\n",
    "\nEl miércoles hiciste %d km \t:)\n", "\nEl jueves hiciste %d km \t:)\n",
    "\nEl viernes hiciste %d km \t:)\n",   "\nEl sábado hiciste %d km \t:)\n",
    "\nEl domingo hiciste %d km \t:)\n",
};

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
    consola::escribir(mensajesDia[dia - 1], kmSemana[dia]);
    consola::escribirLinea("\n##################################");
}

// The week's total, exact: seven 32-bit days cannot leave 64 bits.
inline std::int64_t opcion4(const Semana& kmSemana) {
    std::int64_t total = 0;
    for (int dia = 1; dia <= diasSemana; ++dia) total += kmSemana[dia];
    return total;
}

}  // namespace runlog

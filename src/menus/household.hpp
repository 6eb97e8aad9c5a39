// The household calculations of household: paint cost, water consumption by month,
// exchange of two integers and the sum of the divisors of a number.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "shared/divisors.hpp"

namespace household {

// The paint for a wall: (altura × anchura) first, then × precio, in single precision.
inline float calcularCostePintura(float altura, float anchura, float precio) {
    return altura * anchura * precio;
}

// The name of month mes (1..12); an empty text for any other number.
inline const char* calcularMesString(std::int32_t mes) {
    static constexpr const char* nombresMes[12] = {
        "Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre",
    };
    if (mes < 1 || mes > 12) return "";
    return nombresMes[mes - 1];
}

// Asks how many months to enter and their consumptions, one month after the last one
// accounted for, and adds them to consumoTotal. mes and anio move on with each month.
// The counter is 64-bit so that a count of 2147483647 months still ends. The year is
// 64-bit too: it grows by one every twelve months read, across every use of the option,
// and no input could hold the 10^20 months that would take it past 64 bits.
inline void calcularConsumoAgua(float& consumoTotal, std::int32_t& mes, std::int64_t& anio) {
    consola::escribir("¿Cuántos meses quieres introducir? ");
    const std::int32_t meses = consola::leerEntero();
    for (std::int64_t contador = 1; contador <= meses; ++contador) {
        if (mes == 12) {
            mes = 1;
            ++anio;
        } else {
            ++mes;
        }
        consola::escribir("Introduce el consumo de agua del mes %d: ", mes);
        const float consumoMes = consola::leerReal();
        consumoTotal = consumoMes + consumoTotal;
    }
}

// Always exchanges the two values, zeros included.
inline void intercambiarValores(std::int32_t& primero, std::int32_t& segundo) {
    const std::int32_t temporal = primero;
    primero = segundo;
    segundo = temporal;
}

// The sum of every divisor of numero, numero itself included, exact in 64 bits; 0 for
// 0 and negative numbers.
inline std::int64_t sumaDivisores(std::int32_t numero) { return divisores::suma(numero); }

}  // namespace household

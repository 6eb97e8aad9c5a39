// The reads behind console.hpp's templates. Programs use console.hpp; nothing here is
// theirs to call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.hpp"

namespace consola {

namespace detalle {

bool leerDecimal(Decimal& decimal);  // false: the text there is not a number
void rechazarLinea();                // drops the rest of the line and asks again

enum class Hasta : std::uint8_t { blanco, finDeLineaSinConsumir, finDeLineaConsumido };
// Skips whitespace when asked, then stores bytes up to the stop into campo (capacity
// bytes, NUL included), cutting at a UTF-8 boundary.
void leerTexto(char* campo, std::size_t capacidad, bool saltarBlancos, Hasta hasta);

}  // namespace detalle

template <std::size_t N>
inline void leerPalabra(char (&campo)[N]) {
    detalle::leerTexto(campo, N, true, detalle::Hasta::blanco);
}

template <std::size_t N>
inline void leerRestoDeLinea(char (&campo)[N]) {
    detalle::leerTexto(campo, N, false, detalle::Hasta::finDeLineaSinConsumir);
}

template <std::size_t N>
inline void leerLinea(char (&campo)[N]) {
    detalle::leerTexto(campo, N, false, detalle::Hasta::finDeLineaConsumido);
}

template <class Conversion>
inline auto leerNumeroDecimal(Conversion convertir) {
    Decimal decimal;
    for (;;) {
        if (detalle::leerDecimal(decimal)) {
            if (auto valor = convertir(static_cast<const Decimal&>(decimal))) return *valor;
        }
        detalle::rechazarLinea();
    }
}

}  // namespace consola

// gridfill's two steps: loading the matrix from the keyboard and printing it as a table.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace gridfill {

constexpr int filas = 4;
constexpr int columnas = 3;

using Matriz = std::int32_t[filas][columnas];

// Reads the twelve elements in row order, one prompt each.
inline void cargar(Matriz& matriz) {
    for (int f = 0; f < filas; ++f) {
        for (int c = 0; c < columnas; ++c) {
            consola::escribir("\nIntroduce el elemento fila %d y columnas %d", f, c);
            matriz[f][c] = consola::leerEntero();
        }
    }
}

// One line per row, each value followed by a tab, the last one too.
inline void mostrar(const Matriz& matriz) {
    for (const auto& fila : matriz) {
        for (const std::int32_t valor : fila) consola::escribir("%d\t", valor);
        consola::escribir("\n");
    }
}

}  // namespace gridfill

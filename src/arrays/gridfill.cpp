// gridfill: a matrix of four rows by three columns, typed in and printed as a table
// Reads twelve integers, row after row.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int filas = 4;
constexpr int columnas = 3;

}  // namespace

int main() {
    std::int32_t matriz[filas][columnas];
    for (int f = 0; f < filas; ++f) {
        for (int c = 0; c < columnas; ++c) {
            escribir("\nIntroduce el elemento fila %d y columnas %d", f, c);
            matriz[f][c] = leerEntero();
        }
    }

    // One line per row, each value followed by a tab, the last one too.
    for (const auto& fila : matriz) {
        for (const std::int32_t valor : fila) escribir("%d\t", valor);
        escribir("\n");
    }
    return 0;
}

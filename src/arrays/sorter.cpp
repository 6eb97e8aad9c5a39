// sorter: five numbers echoed, then bubble-sorted into ascending order
// Reads five integers.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int tamano = 5;

void listar(const std::int32_t (&valores)[tamano]) {
    for (const std::int32_t valor : valores) escribir("\nLos valores del array son %d", valor);
}

}  // namespace

int main() {
    std::int32_t valores[tamano];
    for (std::int32_t& valor : valores) {
        escribir("\nIntroduce los valores del array: ");
        valor = leerEntero();
    }
    listar(valores);
    escribir("\n");

    // Every pass runs, with no early stop; equal values never change places.
    for (int pasada = 1; pasada < tamano; ++pasada) {
        for (int j = 0; j < tamano - pasada; ++j) {
            if (valores[j] > valores[j + 1]) {
                const std::int32_t aparte = valores[j];
                valores[j] = valores[j + 1];
                valores[j + 1] = aparte;
            }
        }
    }

    escribir("\nY el vector ordenado sería: ");
    listar(valores);
    return 0;
}

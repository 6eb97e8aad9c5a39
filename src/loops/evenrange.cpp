// evenrange: prints every even number between two typed numbers, in ascending order
// Reads the two ends in either order; both are included.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    escribir("\nIntroduce un número donde empieza el conteo de pares: ");
    const std::int32_t inicio = leerEntero();
    escribir("\nIntroduce un número para finalizar el conteo de pares: ");
    const std::int32_t fin = leerEntero();
    const std::int32_t menor = inicio < fin ? inicio : fin;
    const std::int32_t mayor = inicio < fin ? fin : inicio;
    // Counted in 64 bits so that the loop can step past mayor = 2147483647 and stop.
    for (std::int64_t contador = menor; contador <= mayor; ++contador) {
        if ((contador & 1) == 0) escribir("%d ", contador);
    }
    return 0;
}

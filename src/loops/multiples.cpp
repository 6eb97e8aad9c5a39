// multiples: prints the multiplication table of a typed number, from 1 to 10
// Reads the number whose table is printed.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    escribirLinea("\nIndica el número de la tabla: ");
    const std::int32_t tabla = leerEntero();
    escribir("\n");
    escribir("TABLA DEL %d \n", tabla);
    for (std::int32_t multiplicador = 1; multiplicador <= 10; ++multiplicador) {
        // The product is exact in 64 bits whatever the table.
        const std::int64_t producto = std::int64_t{tabla} * multiplicador;
        escribir("%d * %d = %d \n", tabla, multiplicador, producto);
    }
    return 0;
}

// countup: counts from a typed start up to 100, one number a line
// Reads the start; one above 100 is refused after its heading, and asked again.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    const std::int32_t limite = 100;
    std::int32_t contador = 0;
    for (;;) {
        escribirLinea("\nIndica donde empieza a contar hasta 100: ");
        contador = leerEntero();
        escribir("\n");
        // The heading comes before the start is tested, so a refused start gets one too.
        escribir("CONTAMOS DESDE EL %d \n", contador);
        if (contador <= limite) break;
        escribir("%d no es un número menor de 100\n", contador);
    }
    // contador stops at 101 at most, far from the 32-bit limit.
    while (contador <= limite) {
        escribir("%d\n", contador);
        ++contador;
    }
    return 0;
}

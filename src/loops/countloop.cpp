// countloop: counts from a typed start up to 100, refusing a start above 100 first
// Reads the start until it is 100 at most, then prints the heading and the count.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    const std::int32_t limite = 100;
    std::int32_t contador = 0;
    for (;;) {
        escribirLinea("\nIndica donde empieza a contar hasta 100: ");
        contador = leerEntero();
        if (contador <= limite) break;
        // No newline: the prompt's own leading newline ends this line.
        escribir("\nDebes introducir un numero menor que 100");
    }
    escribir("\n");
    escribir("CONTAMOS DESDE EL %d \n", contador);
    while (contador <= limite) {
        escribir("%d\n", contador);
        ++contador;
    }
    return 0;
}

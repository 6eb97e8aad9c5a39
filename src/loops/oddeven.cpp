// oddeven: lists the odd numbers from 1 or the even numbers from 0, up to 100
// Reads the option of a two-entry menu, shown again until it is 1 or 2.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    const std::int32_t limite = 100;
    std::int32_t actual = 0;
    for (;;) {
        escribirLinea("Elige una opción:");
        escribirLinea("1   -->    Impar");
        escribirLinea("2   -->    Par\n");
        const std::int32_t opcion = leerEntero();
        if (opcion == 1) {
            actual = 1;
            escribirLinea("NÚMEROS IMPARES HASTA 100\n");
            break;
        }
        if (opcion == 2) {
            actual = 0;
            escribirLinea("NÚMEROS PARES HASTA 100\n");
            break;
        }
        escribirLinea("\nNo es una opción\n");
    }
    while (actual <= limite) {
        escribir("%d\n", actual);
        actual += 2;
    }
    return 0;
}

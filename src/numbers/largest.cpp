// largest: names the greatest of three integers, or says one was repeated
// Reads three integers; a greatest value that appears more than once names none of them.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    escribir("\nIntroduce un número entero: ");
    const std::int32_t primerNumero = leerEntero();
    escribir("\nIntroduce el segundo número entero: ");
    const std::int32_t segundoNumero = leerEntero();
    escribir("\nIntroduce el tercer número entero: ");
    const std::int32_t tercerNumero = leerEntero();

    if (primerNumero > segundoNumero && primerNumero > tercerNumero) {
        escribir("\nEl primer número introducido es el mayor: %d\n\n", primerNumero);
    } else if (segundoNumero > primerNumero && segundoNumero > tercerNumero) {
        escribir("\nEl segundo número introducido es el mayor: %d\n\n", segundoNumero);
    } else if (tercerNumero > primerNumero && tercerNumero > segundoNumero) {
        escribir("\nEl tercer número introducido es el mayor: %d\n\n", tercerNumero);
    } else {
        escribirLinea("\nHas repetido alguno de los numeros");
    }
    return 0;
}

// friendly: asks for pairs of numbers until the two are amicable
// Reads two integers per pair; both must be positive before their divisor sums are compared.
#include <cstdint>

#include "console/console.hpp"
#include "numbers/friendly.hpp"

using namespace consola;
using namespace friendly;

int main() {
    escribir("\nComprueba si dos números son amigos");
    escribirLinea("\n###########");

    bool sonAmigos = false;
    while (!sonAmigos) {
        escribir("\nIntroduce un número: ");
        const std::int32_t primerNumero = leerEntero();
        escribir("\nIntroduce otro número: ");
        const std::int32_t segundoNumero = leerEntero();
        if (primerNumero <= 0 || segundoNumero <= 0) {
            escribir("\nUno de los dos numeros (o los dos) no es positivo");
            continue;
        }

        const std::int64_t sumaPrimero = sumaDivisores(primerNumero);
        const std::int64_t sumaSegundo = sumaDivisores(segundoNumero);
        // A number equal to its own divisor sum (6, 28) makes a pair with itself.
        sonAmigos = sumaSegundo == primerNumero && sumaPrimero == segundoNumero;
        if (sonAmigos) {
            escribir("\n%d y %d son amigos", primerNumero, segundoNumero);
        } else {
            escribir("\n%d y %d no son amigos", primerNumero, segundoNumero);
        }
        escribir("\nSus divisores son %d y %d\n", sumaPrimero, sumaSegundo);
    }
    return 0;
}

// stopper: asks for numbers until a prime is entered
// Reads one integer at a time; every number that is not prime (1, 0 and negatives too) is answered.
#include <cstdint>

#include "console/console.hpp"
#include "shared/divisors.hpp"

using namespace consola;
using divisores::esPrimo;

int main() {
    bool noEsPrimo = true;
    while (noEsPrimo) {
        escribir("\nIntroduce un número, si es primo se cerrará el programa: ");
        const std::int32_t numero = leerEntero();
        noEsPrimo = !esPrimo(numero);
        if (noEsPrimo) escribirLinea("\nEl numero %d no es primo", numero);
    }
    return 0;
}

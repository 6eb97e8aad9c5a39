// totalizer: adds up the numbers typed until a 0 and prints their sum
// Reads integers with no prompt, on one line or on several.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    // 64 bits keep the sum exact beyond the 32-bit range.
    std::int64_t suma = 0;
    std::int32_t numero = 0;
    do {
        numero = leerEntero();
        suma += numero;
    } while (numero != 0);
    escribir("La suma es: %d", suma);
    return 0;
}

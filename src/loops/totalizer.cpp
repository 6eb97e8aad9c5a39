// totalizer: adds up the numbers typed until a 0 and prints their sum
// Reads integers with no prompt, on one line or on several.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    // 128 bits keep the sum exact for any input: 2^96 numbers would not fill them.
    Entero128 suma = 0;
    std::int32_t numero = 0;
    do {
        numero = leerEntero();
        suma += numero;
    } while (numero != 0);
    escribir("La suma es: %d", suma);
    return 0;
}

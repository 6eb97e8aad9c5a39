// averager: reads numbers while they are even and prints the average of all of them
// The first odd number ends the reading and counts in the average too.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    // 128 bits keep the sum exact for any input: 2^96 numbers would not fill them.
    Entero128 suma = 0;
    std::int64_t cantidad = 0;
    std::int32_t numero = 0;
    do {
        escribir("\nIntroduce un número donde empieza el conteo de pares: ");
        numero = leerEntero();
        suma += numero;
        ++cantidad;
    } while ((numero & 1) == 0);
    const float media = static_cast<float>(suma) / static_cast<float>(cantidad);
    escribir("%f ", media);
    return 0;
}

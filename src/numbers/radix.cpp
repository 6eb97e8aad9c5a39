// radix: shows an integer in decimal, octal, hexadecimal and its eight lowest bits
// Reads one integer; octal, hexadecimal and binary all show its 32-bit two's-complement pattern.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main(int, char*[]) {
    escribir("\nIntroduce un número para mostrar: ");
    const std::int32_t numero = leerEntero();
    escribir("\nEl número en decimal es %d", numero);
    escribir("\nEl número en octal es %o", numero);
    escribir("\nEl número en hexadecimal es %x", numero);
    escribir("\nEl número en binario es ");

    // Halving the unsigned pattern, not the signed number, so that a negative number
    // shows its own bits (-1 is eight ones) as the octal and hexadecimal lines do.
    std::uint32_t patron = static_cast<std::uint32_t>(numero);
    int digitos[8];
    for (int posicion = 7; posicion >= 0; --posicion) {
        digitos[posicion] = (patron & 1u) != 0 ? 1 : 0;
        patron /= 2;
    }
    for (int posicion = 0; posicion <= 7; ++posicion) escribir("%d ", digitos[posicion]);
    escribir("\n");
    return 0;
}

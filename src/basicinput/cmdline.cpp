// cmdline: lists its arguments and adds the first two operands
// Reads nothing typed: the operands are its command-line arguments.
#include <cstdint>

#include "basicinput/cmdline.hpp"
#include "console/console.hpp"

using namespace consola;
using namespace cmdline;

int main(int argc, char* argv[]) {
    escribir(
        "\nHaremos un programa para ver como funcionan los argumentos de entrada del programa");
    listarArgumentos(argc, argv);
    if (argc <= 2) {
        escribir("\nHemos recibido menos argumentos de los esperados, no podemos operar");
        return 1;
    }
    const auto primerSumando = convertirOperando(argv[1]);
    if (!primerSumando) {
        escribir("\nEl argumento %s está fuera de rango, no podemos operar", argv[1]);
        return 1;
    }
    const auto segundoSumando = convertirOperando(argv[2]);
    if (!segundoSumando) {
        escribir("\nEl argumento %s está fuera de rango, no podemos operar", argv[2]);
        return 1;
    }
    // Two 32-bit operands always add exactly in 64 bits.
    const std::int64_t suma = std::int64_t{*primerSumando} + *segundoSumando;
    escribirLinea("\nLa suma es %d", suma);
    return 0;
}

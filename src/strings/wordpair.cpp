// wordpair: two words, their byte lengths, their order, and one copied over the other
// Reads two words; prints four sections, each under its own banner.
#include <cstring>

#include "console/console.hpp"

using namespace consola;

int main() {
    // Both fields the same size, so the copy of cadena1 always fits in cadena2.
    char cadena1[100] = {};
    char cadena2[100] = {};

    escribir("\nIntroduce la primera cadena: ");
    leerPalabra(cadena1);
    escribir("\nIntroduce la segunda cadena: ");
    leerPalabra(cadena2);

    escribir("\n");
    escribir("\n###################\nMostrar las cadenas\n###################");
    escribir("\nCadena 1: %s", cadena1);
    escribir("\nCadena 2: %s", cadena2);

    escribir("\n");
    escribir("\n#######################\nLongitud de las cadenas\n#######################");
    // Lengths count bytes: an accented letter counts two.
    int longitud = static_cast<int>(std::strlen(cadena1));
    escribir("\nLa Cadena 1 mide: %d", longitud);
    longitud = static_cast<int>(std::strlen(cadena2));
    escribir("\nLa Cadena 2 mide: %d", longitud);

    escribir("\n");
    escribir("\n####################\nComparar las cadenas\n####################");
    // strcmp orders by unsigned byte codes, and a prefix comes before the longer word.
    const int orden = std::strcmp(cadena1, cadena2);
    if (orden == 0) {
        escribir("\n Las cadenas son iguales");
    } else {
        escribir("\n Las cadenas no son iguales. ");
        if (orden < 0) {
            escribir("La Cadena 1 \"%s\" es alfabeticamente anterior a cadena2 \"%s\"", cadena1,
                     cadena2);
        } else {
            escribir("La Cadena 2 \"%s\" es alfabeticamente anterior a cadena 1 \"%s\"", cadena2,
                     cadena1);
        }
    }

    escribir("\n");
    escribir(
        "\n##########################################\nCopio la cadena 1 en la cadena 2 y "
        "muestro\n##########################################");
    std::strcpy(cadena2, cadena1);
    escribir("\nCadena 1: %s", cadena1);
    escribir("\nCadena 2: %s", cadena2);
    escribirLinea("\n");
    return 0;
}

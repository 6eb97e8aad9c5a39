// threelines: a word, a line and the rest of a line, echoed under a rule
// Reads a word, then the line the word was on (what is left of it), then a new line.
#include "console/console.hpp"

using namespace consola;

int main() {
    // Empty until a read fills them: an empty third line leaves cadena3 empty.
    char cadena1[50] = {};
    char cadena2[50] = {};
    char cadena3[50] = {};

    escribir("\nIntroduce la primera cadena: ");
    leerPalabra(cadena1);
    escribir("\nIntroduce la segunda cadena: ");
    // Takes what the word left on its line, often nothing, without waiting for more.
    leerLinea(cadena2);
    escribir("\nintroduce la tercera cadena: ");
    leerRestoDeLinea(cadena3);

    escribir("\n-----------");
    escribir("\nCadena 1: %s", cadena1);
    escribir("\nCadena 2: %s", cadena2);
    escribir("\nCadena 3: %s", cadena3);
    escribir("\n");
    return 0;
}

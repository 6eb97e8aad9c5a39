// agecheck: classifies a typed age into one of five brackets
// Reads one integer; text that is not a number ends the run with a message, with no retry.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    escribir("\nDime tu edad: ");
    const auto leida = intentarLeerEntero();
    if (!leida) {
        escribirLinea("\nHas introducido un valor no numérico\n");
        return 0;
    }
    const std::int32_t edad = *leida;
    if (edad > 17 && edad <= 98) {
        escribir("\nCon %d años eres mayor de edad.\n\n", edad);
    } else if (edad <= 17 && edad > 0) {
        escribir("\nCon %d años eres menor de edad.\n\n", edad);
    } else if (edad > 98 && edad <= 124) {
        escribir("\nQue longevo eres con %d años\n\n", edad);
    } else if (edad > 124) {
        escribir("\nDesde de ser inmortal con %d años\n\n", edad);
    } else {
        escribirLinea("\nHas introducido un valor que no está dentro de los casos esperados\n");
    }
    return 0;
}

// zerostop: reads numbers until a 0 and prints nothing
// Reads integers with no prompt, on one line or on several.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    std::int32_t numero = 0;
    do {
        numero = leerEntero();
    } while (numero != 0);
    return 0;
}

// intake: shows two fixed integers and one typed integer
// Reads one integer.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    const std::int32_t numero1 = 23;
    const std::int32_t numero2 = 56;
    escribir("\nIntroduce un numero entero: ");
    const std::int32_t numero3 = leerEntero();
    escribir("\nLas variables tienen un valor de:");
    escribir("\n- Numero1: %d\n- Numero2: %d\n- Numero3: %d\n", numero1, numero2, numero3);
    return 0;
}

// intake: shows two fixed integers and one typed integer
// Reads one integer.
#include "console/console.hpp"

using namespace consola;

int main() {
    const int numero1 = 23;
    const int numero2 = 56;
    escribir("\nIntroduce un numero entero: ");
    const int numero3 = leerEntero();
    escribir("\nLas variables tienen un valor de:");
    escribir("\n- Numero1: %d\n- Numero2: %d\n- Numero3: %d\n", numero1, numero2, numero3);
    return 0;
}

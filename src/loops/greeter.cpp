// greeter: greets as many times as the typed number says
// Reads how many greetings; 0 or a negative number gives none.
#include <cstdint>

#include "console/console.hpp"
#include "loops/greeter.hpp"

using namespace consola;

int main() {
    escribirLinea("\nIntroduce un número entero: ");
    const std::int32_t veces = leerEntero();
    saludar(veces, [] { escribirLinea("\nhola"); });
    return 0;
}

// radius: the area of a circle from its radius, with 3.14 for pi
// Reads the radius as a real.
#include "console/console.hpp"

using namespace consola;

int main() {
    escribir("\nIndica el radio de una circunferencia: ");
    const float radio = leerReal();
    // The square in single precision, times the double 3.14 in double, kept as a float.
    const float area = static_cast<float>(static_cast<double>(radio * radio) * 3.14);
    escribir("\nEl area de la circunferencia de radio %.2f es %.3f\n", radio, area);
    return 0;
}

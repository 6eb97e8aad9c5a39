// reckoner: two integers, one menu choice: sum, division, difference, product or power
// Reads two integers and then the option; the program ends after that one option.
#include <cmath>
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

int main() {
    escribirLinea("\nIntroduce el primer numero para operar");
    const std::int32_t primerNumero = leerEntero();
    escribirLinea("\nIntroduce el segundo numero para operar");
    const std::int32_t segundoNumero = leerEntero();

    escribir("\nIntroduce una opción del 1 al 5: ");
    escribir("\n1 Suma ");
    escribir("\n2 División");
    escribir("\n3 diferencia");
    escribir("\n4 producto");
    escribirLinea("\n5 potencia");
    const std::int32_t opcion = leerEntero();

    // In 64 bits every result is exact, -2147483648 / -1 included.
    const std::int64_t primero = primerNumero;
    const std::int64_t segundo = segundoNumero;
    switch (opcion) {
        case 1:
            escribir("\nEl resultado de la suma es: %d\n", primero + segundo);
            break;
        case 2:
            if (segundo == 0) {
                escribir("\nNo se puede dividir entre 0\n");
            } else {
                escribir("\nEl resultado de la división es: %d\n", primero / segundo);
            }
            break;
        case 3:
            escribir("\nEl resultado de la resta es: %d\n", primero - segundo);
            break;
        case 4:
            escribir("\nEl resultado de la multiplicación es: %d\n", primero * segundo);
            break;
        case 5: {
            // The double power, kept in single precision: what is printed is the float.
            const float potencia = static_cast<float>(
                std::pow(static_cast<double>(primerNumero), static_cast<double>(segundoNumero)));
            escribir("\nEl resultado de la potencia es: %f\n", potencia);
            break;
        }
        default:
            escribirLinea("\nNo es un valor correcto\n");
    }
    return 0;
}

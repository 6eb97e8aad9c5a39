// trio: three integers, one menu choice: sum, product, order, prime or perfect
// Reads three integers and then the option; the program ends after that one option.
#include <cstdint>

#include "console/console.hpp"
#include "menus/trio.hpp"

using namespace consola;
using namespace trio;

int main() {
    escribir("\nOpera con 3 numeros en un menú");
    escribirLinea("\n###########");

    escribir("\nIntroduce un número: ");
    const std::int32_t primerNumero = leerEntero();
    escribir("\nIntroduce otro número: ");
    const std::int32_t segundoNumero = leerEntero();
    escribir("\nIntroduce el tercer número: ");
    const std::int32_t tercerNumero = leerEntero();

    escribir("\n### MENÚ ###");
    escribir("\n1 Suma el primer y segundo número.");
    escribir("\n2 Multiplicar el segundo con el tercero.");
    escribir("\n3 Mostrar los tres números en orden.");
    escribir("\n4 Comprobar si el primero es primo.");
    escribir("\n5 Comprobar si el segundo es un número perfecto.");
    escribirLinea("\n6 Salir");
    escribir("\nIntroduce una opción del 1 al 6: ");
    const std::int32_t opcion = leerEntero();

    // Sum and product in 64 bits: exact for any two 32-bit numbers.
    switch (opcion) {
        case 1:
            escribir("\nEl resultado de la suma entre el primer y segundo numero es: %d\n",
                     std::int64_t{primerNumero} + segundoNumero);
            break;
        case 2:
            escribir(
                "\nEl resultado de la multiplicación entre el segundo con el tercer número es: "
                "%d\n",
                std::int64_t{segundoNumero} * tercerNumero);
            break;
        case 3: {
            const TresEnOrden orden = ordenarTres(primerNumero, segundoNumero, tercerNumero);
            escribir("Los números ordenados de menor a mayor son: %d %d %d\n\n", orden.menor,
                     orden.medio, orden.mayor);
            break;
        }
        case 4:
            if (esPrimo(primerNumero)) {
                escribirLinea("\nEl primer número es primo");
            } else {
                escribirLinea("\nEl primer número no es primo");
            }
            break;
        case 5:
            if (esPerfecto(segundoNumero)) {
                escribirLinea("\nEl segundo número es perfecto");
            } else {
                escribirLinea("\nEl segundo número no es perfecto");
            }
            break;
        case 6:
            escribirLinea("\nHasta pronto!");
            break;
        default:
            escribirLinea("\nNo es un valor correcto\n");
    }
    return 0;
}

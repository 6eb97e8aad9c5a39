// fourops: sum, difference, product and quotient of two numbers, in single precision
// Reads two reals (the prompts ask for whole numbers; fractions are used as typed).
#include "console/console.hpp"

using namespace consola;

int main() {
    escribir("\nIntroduce un numero entero: ");
    const float primerValor = leerReal();
    escribir("\nIntroduce el segundo numero entero: ");
    const float segundoValor = leerReal();

    const float suma = segundoValor + primerValor;
    const float resta = primerValor - segundoValor;
    const float producto = segundoValor * primerValor;

    escribir("\nLa suma de los valores introducidos da un resultado de: %.0f", suma);
    escribir("\nLa resta de los valores introducidos da un resultado de: %.0f", resta);
    escribir("\nLa multiplicación de los valores introducidos da un resultado de: %.0f", producto);
    // A divisor of 0 (or -0) is reported instead of printing an infinity or nan.
    if (segundoValor == 0.0f) {
        escribir(
            "\nLa división de los valores introducidos no se puede hacer: el divisor es 0\n\n");
    } else {
        const float cociente = primerValor / segundoValor;
        escribir("\nLa división de los valores introducidos da un resultado de: %.4f\n\n",
                 cociente);
    }
    return 0;
}

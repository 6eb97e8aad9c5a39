// quadratic: the real roots of A·x² + B·x + C = 0, with a square root of its own
// Reads the three coefficients A, B and C as reals.
#include <cmath>

#include "console/console.hpp"
#include "formulas/quadratic.hpp"

using namespace consola;

int main() {
    escribir("Introduce los coeficientes de la ecuacion de segundo grado.\nA: ");
    const float A = leerReal();
    escribir("B: ");
    const float B = leerReal();
    escribir("C: ");
    const float C = leerReal();

    if (A == 0.0f && B == 0.0f) {
        escribir("\nNo es una ecuación: A y B son 0\n\n");
        return 0;
    }
    if (A == 0.0f) {
        float raiz = -C / B;
        if (raiz == 0.0f) raiz = 0.0f;  // a root of -0 is shown as 0.00
        if (std::isfinite(raiz)) {
            escribir("\nLa ecuación es de primer grado; su raíz es %.2f\n\n", raiz);
        } else {
            escribir("\nNo se pueden calcular las raíces con estos coeficientes\n\n");
        }
        return 0;
    }
    const float discriminante = calcularDiscriminante(A, B, C);
    if (discriminante < 0.0f) {
        escribir("\nLa ecuación no tiene raíces reales\n\n");
        return 0;
    }
    float raiz1 = 0.0f;
    float raiz2 = 0.0f;
    calcularRaices(A, B, C, raiz1, raiz2);
    if (!std::isfinite(discriminante) || !std::isfinite(raiz1) || !std::isfinite(raiz2)) {
        escribir("\nNo se pueden calcular las raíces con estos coeficientes\n\n");
        return 0;
    }
    escribir("\nLas raices son: %.2f y %.2f\n\n", raiz1, raiz2);
    return 0;
}

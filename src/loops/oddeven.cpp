// oddeven: lists the odd numbers from 1 or the even numbers from 0, up to 100.
// Reads the option of a two-entry menu, shown again until it is 1 or 2.
#include "console/consola.hpp"

using namespace consola;

namespace {

// Shows the menu until an option that exists is chosen; gives that listing's first number.
int elegirListado() {
    for (;;) {
        escribirLinea("Elige una opción:");
        escribirLinea("1   -->    Impar");
        escribirLinea("2   -->    Par\n");
        const int opcion = leerEntero();
        if (opcion == 1) {
            escribirLinea("NÚMEROS IMPARES HASTA 100\n");
            return 1;
        }
        if (opcion == 2) {
            escribirLinea("NÚMEROS PARES HASTA 100\n");
            return 0;
        }
        escribirLinea("\nNo es una opción\n");
    }
}

}  // namespace

int main() {
    const int limite = 100;
    for (int actual = elegirListado(); actual <= limite; actual += 2) escribir("%d\n", actual);
    return 0;
}

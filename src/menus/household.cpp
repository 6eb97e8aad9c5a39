// household: a looping menu of household sums: paint, water by month, exchange, divisors
// Reads an option per menu, then the reals or integers that option asks for; 5 ends.
#include <cstdint>

#include "console/console.hpp"
#include "menus/household.hpp"

using namespace consola;
using namespace household;

int main() {
    // The water account starts with 60 litres up to June 2021 and carries over between uses.
    float consumoTotal = 60.0f;
    std::int32_t mes = 6;
    std::int64_t anio = 2021;

    std::int32_t opcion = 0;
    do {
        escribirLinea("\n[+] Elige una opción:");
        escribirLinea("1. Calcular el coste total de pintura necesario para pintar una pared");
        escribirLinea("2. Calcular el consumo total de agua acumulado");
        escribirLinea("3. Intercambiar los valores de dos números enteros");
        escribirLinea("4. Calcular la suma de los divisores de un número entero");
        escribirLinea("5. Salir\n");
        escribir("> ");
        opcion = leerEntero();

        switch (opcion) {
            case 1: {
                escribir("\n[+] Introduce la altura de la pared: ");
                const float altura = leerReal();
                escribir("[+] Introduce la anchura de la pared: ");
                const float anchura = leerReal();
                escribir("[+] Introduce el precio de la pintura por metro cuadrado: ");
                const float precio = leerReal();
                const float coste = calcularCostePintura(altura, anchura, precio);
                escribir(
                    "\n[+] El coste total de pintura necesario para pintar la pared es de %.2f "
                    "euros\n",
                    coste);
                break;
            }
            case 2: {
                calcularConsumoAgua(consumoTotal, mes, anio);
                const char* nombreMes = calcularMesString(mes);
                escribir(
                    "\n[+] El consumo total de agua acumulado hasta %s del año %d es de %.2f "
                    "litros\n",
                    nombreMes, anio, consumoTotal);
                break;
            }
            case 3: {
                escribir("\n[+] Introduce el primer número entero: ");
                std::int32_t primerNumero = leerEntero();
                escribir("[+] Introduce el segundo número entero: ");
                std::int32_t segundoNumero = leerEntero();
                intercambiarValores(primerNumero, segundoNumero);
                escribir("\n[+] Los valores intercambiados son: %d y %d\n", primerNumero,
                         segundoNumero);
                break;
            }
            case 4: {
                escribir("[+] Introduce un número entero: ");
                const std::int32_t numero = leerEntero();
                const std::int64_t suma = sumaDivisores(numero);
                escribir("\n[+] La suma de los divisores de %d es: %d\n", numero, suma);
                break;
            }
            case 5:
                escribirLinea("\n[!] Saliendo...");
                break;
            default:
                escribirLinea("[!] Opción no válida");
        }
    } while (opcion != 5);
    return 0;
}

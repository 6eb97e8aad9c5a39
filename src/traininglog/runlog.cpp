// runlog: a week of running kilometres behind a six-option menu
// Reads the kilometres of each day, then menu options, a day and a distance.
#include <cstdint>

#include "console/console.hpp"
#include "traininglog/runlog.hpp"

using namespace consola;
using namespace runlog;

namespace {

void mostrarMenu() {
    escribirLinea("\n+++++++++++++++++\n+\tMENÚ\t+\n+++++++++++++++++");
    escribir(
        "\n1 Mostrar la información de todos los días y todos los kilómetros recorridos cada día.");
    escribir("\n2 Mostrar los km recorridos un día concreto.");
    escribir("\n3 Mostrar los días que se han superado x km");
    escribir("\n4 Mostrar el número de kms recorridos en total durante la semana.");
    escribir("\n5 Mostrar la media de kms por día durante la semana.");
    escribirLinea("\n6 Salir");
}

void mostrarSemana(const Semana& kmSemana) {
    escribirLinea("\n##################################################");
    escribirLinea("\nLos km recorridos esta semana son: ");
    escribirLinea("L\tM\tX\tJ\tV\tS\tD");
    for (int dia = 1; dia <= diasSemana; ++dia) escribir("%d\t", kmSemana[dia]);
    escribirLinea("\n\n##################################################");
}

// Every day at or above the distance, the distance itself included.
void mostrarDiasSuperados(const Semana& kmSemana) {
    escribir("\nDime cuantos km quieres saber si has superado: ");
    const std::int32_t kmUmbral = leerEntero();
    escribirLinea("\n######################");
    escribir("\nSuperaste los %d km:", kmUmbral);
    for (int dia = 1; dia <= diasSemana; ++dia) {
        if (kmSemana[dia] >= kmUmbral) escribir("\n - El dia %d con %d km.", dia, kmSemana[dia]);
    }
    escribirLinea("\n\n######################");
}

void mostrarTotal(const Semana& kmSemana) {
    const std::int64_t totalKm = opcion4(kmSemana);
    escribirLinea("\n######################");
    escribir("\nEsta semana has hecho %d km.\n\n!ENHORABUENA BORLAN! ", totalKm);
    escribirLinea("\n\n######################");
}

// Always over seven days, in single precision, days of 0 km included.
void mostrarMedia(const Semana& kmSemana) {
    const std::int64_t totalKm = opcion4(kmSemana);
    const float mediaKm = static_cast<float>(totalKm) / 7.0f;
    escribirLinea("\n######################");
    escribir("\nEsta semana tienes %.2f km de media.\n\n!ERES UN CRACK BORLAN! ", mediaKm);
    escribirLinea("\n\n######################");
}

}  // namespace

int main() {
    Semana kmSemana = {};
    std::int32_t opcion = 0;

    escribirLinea("\n_____________\n\n¡HOLA BORLAN!\n_____________");
    escribirLinea("\nIntroduce los km de esta semana: ");
    for (int dia = 1; dia <= diasSemana; ++dia) {
        escribir("Día %d: ", dia);
        kmSemana[dia] = leerEntero();
    }
    escribir("\n");

    do {
        mostrarMenu();
        escribir("\nIntroduce una opción del 1 al 6: ");
        opcion = leerEntero();
        switch (opcion) {
            case 1:
                mostrarSemana(kmSemana);
                break;
            case 2:
                opcion2(kmSemana);
                break;
            case 3:
                mostrarDiasSuperados(kmSemana);
                break;
            case 4:
                mostrarTotal(kmSemana);
                break;
            case 5:
                mostrarMedia(kmSemana);
                break;
            case 6:
                escribir("\nAdios Borlan!");
                break;
            default:
                escribirLinea("\nNo es un valor correcto\n");
        }
    } while (opcion != 6);
    return 0;
}

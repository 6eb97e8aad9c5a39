// parking: the 45 spaces of a garage, filled in order by plate
// Reads a menu option and a plate, to park a car or to look for one.
#include <cstdint>
#include <cstring>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int totalPlazas = 45;

struct Plaza {
    std::int32_t ocupada;
    char matricula[10];
    char modelo[100];  // never filled: the listing shows it empty
};

using Garaje = Plaza[totalPlazas];

void mostrarMenu() {
    escribir("\nMenú");
    escribir("\n1 Introducir un coche.");
    escribir("\n2 Mostrar información de las plazas.");
    escribir("\n3 Introduce una matrícula para saber si está el coche en el garaje.");
    escribirLinea("\n0 Salir");
}

// Parks in the lowest-numbered free space; cars never leave, so a full garage stays full.
void introducirCoche(Garaje& plazas) {
    std::int32_t ocupadas = 0;
    for (const Plaza& plaza : plazas) {
        if (plaza.ocupada == 1) ++ocupadas;
    }
    if (ocupadas == totalPlazas) {
        escribir("\nEste garaje estA completo");
        return;
    }
    int libre = 0;
    while (plazas[libre].ocupada == 1) ++libre;
    escribir("\n Introduce la matricula del coche:  ");
    leerPalabra(plazas[libre].matricula);
    plazas[libre].ocupada = 1;
}

void mostrarPlazas(const Garaje& plazas) {
    escribir("\n####################");
    escribir("\nOCUPACIÓN DEL GARAJE");
    escribirLinea("\n####################");
    std::int32_t libres = 0;
    std::int32_t ocupadas = 0;
    for (int i = 0; i < totalPlazas; ++i) {
        if (plazas[i].ocupada == 0) {
            escribir("\nPlaza %d -> libre", i);
            ++libres;
        } else {
            escribir("\nPlaza %d -< ocupada matricula: %s, modelo: %s", i, plazas[i].matricula,
                     plazas[i].modelo);
            ++ocupadas;
        }
    }
    escribir("\nLibres: %d Ocupadas: %d", libres, ocupadas);
}

// The plate is read into a field of the same size as a space's, so it is cut the same way.
void buscarMatricula(const Garaje& plazas) {
    escribir("\n Introduce la matrícula a buscar:  ");
    char buscada[sizeof(Plaza::matricula)] = {};
    leerPalabra(buscada);
    bool encontrada = false;
    for (int i = 0; i < totalPlazas; ++i) {
        if (plazas[i].ocupada == 1 && std::strcmp(plazas[i].matricula, buscada) == 0) {
            escribir("\nEl coche con matrícula %s está en la plaza %d", plazas[i].matricula, i);
            encontrada = true;
        }
    }
    if (!encontrada) escribir("\nEl coche con matrícula %s no está en el garaje", buscada);
}

}  // namespace

int main() {
    Garaje plazas = {};
    std::int32_t opcion = 0;

    do {
        mostrarMenu();
        escribir("\nIntroduce una opción reseñada: ");
        opcion = leerEntero();
        switch (opcion) {
            case 0:
                break;
            case 1:
                introducirCoche(plazas);
                break;
            case 2:
                mostrarPlazas(plazas);
                break;
            case 3:
                buscarMatricula(plazas);
                break;
            default:
                escribirLinea("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n");
        }
    } while (opcion != 0);
    return 0;
}

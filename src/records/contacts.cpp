// contacts: an agenda of three contacts, loaded and shown from a menu
// Reads a menu option and, to load, a name, a phone and an age per contact.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int totalContactos = 3;

struct Contacto {
    char nombre[60];
    char telefono[16];  // kept as typed: leading zeros and signs stay
    std::int32_t edad;
};

using Agenda = Contacto[totalContactos];

void mostrarMenu() {
    escribir("\n1 Menú");
    escribir("\n1 Cargar agenda");
    escribir("\n2 Mostrar agenda");
    escribirLinea("\n0 Salir");
}

// Always all three at once: a second load replaces the whole agenda.
void cargar(Agenda& agenda) {
    for (int i = 0; i < totalContactos; ++i) {
        escribir("\nIntroduce el nombre del contacto %d", i);
        leerPalabra(agenda[i].nombre);
        escribir("\nIntroduce teléfono del contacto %d", i);
        leerPalabra(agenda[i].telefono);
        escribir("\nIntroduce la edad del contacto %d", i);
        agenda[i].edad = leerEntero();
    }
}

// The sentences run together on one line; the next menu starts with its own newline.
void mostrar(const Agenda& agenda) {
    for (int i = 0; i < totalContactos; ++i) {
        escribir("El contacto %d se llama %s, su numero de teléfono es %s y tiene %d años", i,
                 agenda[i].nombre, agenda[i].telefono, agenda[i].edad);
    }
}

}  // namespace

int main() {
    Agenda agenda = {};  // before the first load: empty names and phones, age 0
    std::int32_t opcion = 0;

    do {
        mostrarMenu();
        escribir("\nIntroduce una opción reseñada: ");
        opcion = leerEntero();
        switch (opcion) {
            case 0:
                break;
            case 1:
                cargar(agenda);
                break;
            case 2:
                mostrar(agenda);
                break;
            default:
                escribirLinea("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n");
        }
    } while (opcion != 0);
    return 0;
}

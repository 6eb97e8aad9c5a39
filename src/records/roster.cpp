// roster: takes down three persons and prints each one back
// Reads per person a name, an age, a mail, a height and a registration date.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

struct Persona {
    char nombre[50];
    std::int32_t edad;
    char mail[50];
    float altura;
    std::int32_t dia;
    std::int32_t mes;
    std::int32_t anio;
};

// Nothing read is checked: every value is printed back as typed.
void registrar(Persona& persona, int numero) {
    escribir("\nIntroduce el nombre de la persona %d: ", numero);
    leerPalabra(persona.nombre);
    escribir("\nIntroduce ahora la edad: ");
    persona.edad = leerEntero();
    escribir("\nIntroduce el mail: ");
    leerPalabra(persona.mail);
    escribir("\nIntroduce la altura: ");
    persona.altura = leerReal();
    // The same prompt stands for the day, the month and the year.
    escribir("\nIntroduce el día de registro: ");
    persona.dia = leerEntero();
    escribir("\nIntroduce el día de registro: ");
    persona.mes = leerEntero();
    escribir("\nIntroduce el día de registro: ");
    persona.anio = leerEntero();

    escribir("\nLa persona registrada es %s con %d años, con email %s y una altura de %.2f",
             persona.nombre, persona.edad, persona.mail, persona.altura);
    escribir("\nFecha de registro: %d/%d/%d", persona.dia, persona.mes, persona.anio);
    escribir("\n");
}

}  // namespace

int main() {
    Persona persona1 = {};
    Persona persona2 = {};
    Persona persona3 = {};

    registrar(persona1, 1);
    registrar(persona2, 2);
    registrar(persona3, 3);
    return 0;
}

// finder: ten numbers, then the last one equal to a typed number is found and deleted
// Reads ten integers and the number to look for.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int tamano = 10;

void listar(const std::int32_t (&valores)[tamano]) {
    for (const std::int32_t valor : valores) escribir("%d ", valor);
}

}  // namespace

int main() {
    std::int32_t valores[tamano];
    escribir("\nVamos a cargar un array de %d posiciones: \n", tamano);
    for (std::int32_t& valor : valores) {
        escribir("\nIntroduce valor para el array: ");
        valor = leerEntero();
    }
    escribirLinea("\nLos valores del array son:");
    listar(valores);
    escribir("\n");

    escribir("\nDame un número para buscar:  ");
    const std::int32_t buscado = leerEntero();
    // The whole array is scanned, so the place is that of the last equal element.
    int posEncontrada = 0;
    for (int i = 0; i < tamano; ++i) {
        if (valores[i] == buscado) posEncontrada = i + 1;
    }
    if (posEncontrada == 0) {
        escribir("\nEl número %d no está en el array.", buscado);
    } else {
        escribir("\nEl número %d está en el array en la posición %d.", buscado, posEncontrada);
    }
    escribir("\n");

    int indiceBorrar = -1;
    for (int i = 0; i < tamano; ++i) {
        if (valores[i] == buscado) indiceBorrar = i;
    }
    if (indiceBorrar == -1) {
        escribir("\nEl elemento que quieres no está");
    } else {
        // The elements behind move one place forward, keeping their order; the last place is 0.
        for (int i = indiceBorrar; i < tamano - 1; ++i) valores[i] = valores[i + 1];
        escribir("\nElemento eliminado");
        valores[tamano - 1] = 0;
        escribirLinea("\nLos valores actuales del array son:");
        listar(valores);
    }
    escribir("\n");
    return 0;
}

// boxoffice: ticket counter of a cinema hall of 10 rows of 8 seats
// Reads a menu option and, to sell or return a ticket, a row and a seat.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int filas = 10;
constexpr int asientosPorFila = 8;
constexpr std::int32_t libre = 0;
constexpr std::int32_t vendido = 1;
constexpr float precioEntrada = 5.5f;

using Sala = std::int32_t[filas][asientosPorFila];

struct Ubicacion {
    std::int32_t fila;
    std::int32_t asiento;
};

void mostrarSala(const Sala& sala, const char* titulo) {
    escribir("\n------------------------------");
    escribir("%s", titulo);
    escribirLinea("\n------------------------------\n");
    escribirLinea("     |\t0\t1\t2\t3\t4\t5\t6\t7\t<< Asiento");
    escribirLinea(
        "_____|_____________________________________________________________________________");
    escribirLinea("     |");
    for (int fila = 0; fila < filas; ++fila) {
        escribir("  %d  |\t", fila);
        for (int asiento = 0; asiento < asientosPorFila; ++asiento) {
            escribir("%c\t", sala[fila][asiento] == libre ? 'O' : 'X');
        }
        escribir("\n");
    }
    escribirLinea("     |\n  ^  |\nFila |\n");
}

// Reads a row, then a seat; only the number out of range is asked again.
Ubicacion leerUbicacion() {
    std::int32_t fila = leerEntero();
    while (fila < 0 || fila >= filas) {
        escribir("\nSolo tenemos filas del 0 al 9.\nVuelva a intentarlo: ");
        fila = leerEntero();
    }
    escribir("Número de asiento: ");
    std::int32_t asiento = leerEntero();
    while (asiento < 0 || asiento >= asientosPorFila) {
        escribir("\nSolo tenemos asientos del 0 al 7.\nVuelva a intentarlo: ");
        asiento = leerEntero();
    }
    return {fila, asiento};
}

void comprarEntrada(Sala& sala) {
    escribir("\nPara reservar un asiento necesitamos:\nNúmero de fila: ");
    const auto [fila, asiento] = leerUbicacion();
    if (sala[fila][asiento] == vendido) {
        escribir("\n****************************************");
        escribir("\nLo sentimos, este lugar ya está ocupado.");
        escribirLinea("\n****************************************");
    } else {
        sala[fila][asiento] = vendido;
        escribir("\n*****************************************");
        escribir("\nSu reserva se ha efectuado correctamente.");
        escribir("\n¡GRACIAS POR SU COMPRA!");
        escribirLinea("\n*****************************************");
    }
}

void devolverEntrada(Sala& sala) {
    escribir("\nPara devolver una entrada necesitamos su ubicación en la sala:\nNúmero de fila: ");
    const auto [fila, asiento] = leerUbicacion();
    if (sala[fila][asiento] == libre) {
        escribir("\n***********************************");
        escribir("\nLo sentimos, este lugar está libre,\nno puede ser su liberado.");
        escribirLinea("\n***********************************");
    } else {
        sala[fila][asiento] = libre;
        escribir("\n*******************************************");
        escribir("\nSu reserva ha sido cancelada correctamente.");
        escribir("\n¡HASTA PRONTO!");
        escribirLinea("\n*******************************************");
    }
}

// Recounted from the hall each time, so a ticket sold and returned does not count.
void calcularRecaudacion(const Sala& sala) {
    float recaudacion = 0.0f;
    for (const auto& fila : sala) {
        for (const std::int32_t asiento : fila) {
            if (asiento == vendido) recaudacion += precioEntrada;
        }
    }
    escribir("\n***********************************************");
    escribir("\nLa sala lleva recaudado un total de %.2f euros.", recaudacion);
    escribirLinea("\n***********************************************");
}

void mostrarMenu() {
    escribir("\n++++++++++++++\n+    MENÚ    +\n++++++++++++++");
    escribir("\n1 Comprar entrada.");
    escribir("\n2 Mostrar la ocupación de la sala.");
    escribir("\n3 Devolver entrada");
    escribir("\n4 Calcular recaudación de la sala.");
    escribirLinea("\n0 Salir");
}

}  // namespace

int main() {
    Sala sala = {};
    std::int32_t opcion = 0;

    mostrarSala(sala, "\n|  Estado inicial de la sala  |");
    do {
        mostrarMenu();
        escribir("\nIntroduce una opción reseñada: ");
        opcion = leerEntero();
        switch (opcion) {
            case 0:
                break;
            case 1:
                comprarEntrada(sala);
                break;
            case 2:
                mostrarSala(sala, "\n|  Estado actual de la sala  |");
                break;
            case 3:
                devolverEntrada(sala);
                break;
            case 4:
                calcularRecaudacion(sala);
                break;
            default:
                escribirLinea("\nNo es un valor correcto para este menu.\nVuelva a intentarlo\n");
        }
    } while (opcion != 0);
    return 0;
}

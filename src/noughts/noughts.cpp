// noughts: two players, one board of three by three, crosses against noughts
// Reads a row and a column per move; ends with a win or a draw.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int lado = 3;
constexpr int marcaJugador1 = 1;
constexpr int marcaJugador2 = 5;
constexpr int sumaGanadora1 = lado * marcaJugador1;  // a whole line of one mark
constexpr int sumaGanadora2 = lado * marcaJugador2;

using Tablero = int[lado][lado];

// The eight lines of three cells, in the order they are tested: rows, columns, diagonals.
constexpr int lineas[8][lado][2] = {
    {{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}},
    {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}, {2, 1}}, {{0, 2}, {1, 2}, {2, 2}},
    {{0, 0}, {1, 1}, {2, 2}}, {{0, 2}, {1, 1}, {2, 0}},
};

bool hayLineaQueSuma(const Tablero& tablero, int suma) {
    for (const auto& linea : lineas) {
        int total = 0;
        for (const auto& casilla : linea) total += tablero[casilla[0]][casilla[1]];
        if (total == suma) return true;
    }
    return false;
}

bool tableroLleno(const Tablero& tablero) {
    for (const auto& fila : tablero) {
        for (int casilla : fila) {
            if (casilla == 0) return false;
        }
    }
    return true;
}

void mostrarTablero(const Tablero& tablero) {
    escribirLinea("\n     |\t0\t1\t2\t<< Columna");
    escribirLinea("_____|____________________________________");
    escribirLinea("     |");
    for (int fila = 0; fila < lado; ++fila) {
        escribir("  %d  |\t", fila);
        for (int columna = 0; columna < lado; ++columna) {
            const int casilla = tablero[fila][columna];
            const char simbolo[2] = {casilla == 0 ? '-' : casilla == 1 ? 'X' : 'O', '\0'};
            escribir("%s\t", simbolo);
        }
        escribir("\n");
    }
    escribirLinea("     |\n  ^  |\nFila |\n");
}

// One move of a player: asks until an empty cell on the board is named, and marks it.
void hacerJugada(Tablero& tablero, int marca) {
    bool jugadaHecha = false;
    while (!jugadaHecha) {
        escribir("\n Elige una fila: ");
        std::int32_t fila = leerEntero();
        while (fila < 0 || fila >= lado) {
            escribir("\nSolo hay filas del 0 al 2.");
            escribir("\nVuelve a intentarlo: ");
            fila = leerEntero();
        }
        escribir(" Elige una columna: ");
        std::int32_t columna = leerEntero();
        while (columna < 0 || columna >= lado) {
            escribir("\nVuelve a intentarlo: ");
            columna = leerEntero();
        }
        if (tablero[fila][columna] != 0) {
            escribir("\nCasilla ocupada.");
            escribirLinea("\nVuelve a intentarlo:");
        } else {
            tablero[fila][columna] = marca;
            jugadaHecha = true;
        }
    }
}

// Plays one turn of the player with this mark; true when the game ends with it.
bool turno(Tablero& tablero, int marca, const char* cabecera) {
    mostrarTablero(tablero);
    escribir("\n ---------------");
    escribir("%s", cabecera);
    escribir("\n ---------------");
    hacerJugada(tablero, marca);

    bool finPartida = false;
    if (hayLineaQueSuma(tablero, sumaGanadora1)) {
        escribir("\n#########################");
        escribir("\n#   GANADOR JUGADOR 1   #");
        escribirLinea("\n#########################");
        finPartida = true;
    }
    if (hayLineaQueSuma(tablero, sumaGanadora2)) {
        escribir("\n#########################");
        escribir("\n#   GANADOR JUGADOR 2   #");
        escribirLinea("\n#########################");
        finPartida = true;
    }
    if (!finPartida && tableroLleno(tablero)) {
        escribir("\n##############");
        escribir("\n#   EMPATE   #");
        escribirLinea("\n##############");
        finPartida = true;
    }
    return finPartida;
}

}  // namespace

int main() {
    Tablero tablero = {};
    for (;;) {
        if (turno(tablero, marcaJugador1, "\n Turno jugador 1")) return 0;
        if (turno(tablero, marcaJugador2, "\n Turno jugador 2")) return 0;
    }
}

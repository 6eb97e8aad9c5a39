// What the console's own files share, and what its unit tests reach into.
#pragma once

#include <cstddef>

namespace consola::detalle {

// Writes out everything buffered; a refused write ends the run with status 1.
void vaciarSalida();

// Ends the run with this status, output written first.
[[noreturn]] void terminar(int estado);

// Points the console at other descriptors and forgets what it had buffered (tests).
void reiniciar(int entrada, int salida);
void reiniciarSalida(int salida);

}  // namespace consola::detalle

// What the console's own files share, and what its unit tests reach into.
#pragma once

#include <cstddef>

#include "console/console.hpp"  // vaciarSalida

namespace consola::detalle {

// Ends the run with this status, output written first.
[[noreturn]] void terminar(int estado);

// How the run ends; tests and fuzzing put a function here that throws instead of exiting.
using Finalizador = void (*)(int estado);

// Points the console at other descriptors, forgets what it had buffered, and sets how the
// run ends (nullptr: by exiting). For tests and fuzzing.
void reiniciar(int entrada, int salida, Finalizador finalizador = nullptr);
void reiniciarSalida(int salida, Finalizador finalizador);

}  // namespace consola::detalle

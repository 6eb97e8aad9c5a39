// What the console's own files share, and what its unit tests reach into.
#pragma once

#include <charconv>  // __cpp_lib_to_chars
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.hpp"  // vaciarSalida

// The console's only contact with the system. posix.cpp implements it with descriptors,
// web.cpp with the JavaScript host of a program built with emscripten; both implement the
// same functions and nothing else changes.
namespace consola::sistema {

// Reads up to `capacidad` bytes into `destino`, waiting until some arrive; 0 means the
// input has ended, no value that the system refused the read (a directory, a device
// error). A closed descriptor has nothing to give: it counts as ended, like empty input.
std::optional<std::size_t> leer(int descriptor, char* destino, std::size_t capacidad);

// Writes all `n` bytes, waiting as long as the descriptor needs; false when the system
// refuses them.
bool escribir(int descriptor, const char* datos, std::size_t n);

// Whether the descriptor is a terminal, where a person reads what is written.
bool esTerminal(int descriptor);

// Ends the process with this status; what the console buffered is already written.
[[noreturn]] void salir(int estado);

// Reports "NAME: error" on standard error ("error de escritura", "error de lectura") and
// ends with status 1 at once: whatever could be written is written already.
[[noreturn]] void salirPorError(const char* error);

}  // namespace consola::sistema

namespace consola::detalle {

// Ends the run with this status, output written first.
[[noreturn]] void terminar(int estado);

// Whether standard output goes to a terminal.
bool salidaEsTerminal();

// How many bytes of output the system has taken so far.
std::uint64_t salidaEscrita();

// A finite real with `precision` decimals, as printf's "%.*f" writes it, into texto
// (room for capacidad bytes); gives its length. Two ways to the same bytes: the library's
// to_chars where it has the fixed-precision overload, snprintf where it has not.
#if defined(__cpp_lib_to_chars)
std::size_t ponerRealConToChars(char* texto, std::size_t capacidad, double valor, int precision);
#endif
std::size_t ponerRealConSnprintf(char* texto, std::size_t capacidad, double valor, int precision);

// How the run ends; tests and fuzzing put a function here that throws instead of exiting.
using Finalizador = void (*)(int estado);

// Points the console at other descriptors, forgets what it had buffered, and sets how the
// run ends (nullptr: by exiting). For tests and fuzzing.
void reiniciar(int entrada, int salida, Finalizador finalizador = nullptr);
void reiniciarSalida(int salida, Finalizador finalizador);

}  // namespace consola::detalle

// The launcher's parts that touch no system call: the program list, finding a name,
// the closest names to a mistyped one, and the texts it prints.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lanzador {

struct Programa {
    std::string_view nombre;
    std::string_view carpeta;
    std::string_view grupo;
    std::string_view descripcion;
};

// The one program list, as the build wrote it from src/CMakeLists.txt.
inline constexpr Programa programas[] = {
#include "programs.inc"
};

// The learners' tools' usage lines, one per line of usage: the subcommand handed on to
// the tool, what follows it, and its one-line summary (empty on its further lines).
struct Uso {
    std::string_view orden;
    std::string_view operandos;
    std::string_view resumen;
};

// usoLanzador, notaOrdenes and usos[], as the build wrote them from
// learners/gramatica/ordenes.json.
#include "ordenes.inc"

const Programa* buscarPrograma(std::string_view nombre);
bool esOrden(std::string_view palabra);

// The names a mistyped one most likely meant, in list order, three at most: those it
// begins, else those nearest by edits (a transposition counts as one). The one rule
// for it: the learners' tools and ./run ask the launcher (`--parecidos NOMBRE`).
std::vector<std::string_view> nombresParecidos(std::string_view escrito,
                                               std::span<const Programa> lista = programas);

// Those names, one per line: what `--parecidos NOMBRE` prints, and what the web page
// asks of this same code built for it (parecidos.cpp).
std::string textoParecidos(std::string_view escrito);

// "a", "a o b", "a, b o c".
std::string enumerar(const std::vector<std::string_view>& nombres);

// The texts the launcher prints; `invocado` is the name it was started as.
std::string textoLista(std::string_view invocado);
std::string textoAyuda(std::string_view invocado);
std::string textoVersion();
std::string textoDesconocido(std::string_view invocado, std::string_view escrito);

}  // namespace lanzador

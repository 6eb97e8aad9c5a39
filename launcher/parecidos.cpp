// The launcher's rule for a mistyped name, built for the web page (the web preset): the
// page asks parecidos(NAME) and gets the names `ejercicios --parecidos NAME` prints.
#include <emscripten/emscripten.h>

#include "lanzador.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE const char* parecidos(const char* escrito) {
    static std::string lista;
    lista = lanzador::textoParecidos(escrito);
    return lista.c_str();
}

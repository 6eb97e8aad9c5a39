#include "lanzador.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#ifndef EJERCICIOS_VERSION
#error "the build defines EJERCICIOS_VERSION from project()"
#endif

namespace lanzador {

namespace {

std::string minusculas(std::string_view texto) {
    std::string s(texto);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Optimal string alignment: insertions, deletions, substitutions and transpositions
// of two neighbours, each one edit ("nougths" is one edit from "noughts").
std::size_t distancia(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::size_t> d((n + 1) * (m + 1));
    auto at = [m, &d](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t coste = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + coste});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(n, m);
}

constexpr std::size_t maximoParecidos = 3;

}  // namespace

const Programa* buscarPrograma(std::string_view nombre) {
    for (const Programa& p : programas)
        if (p.nombre == nombre) return &p;
    return nullptr;
}

bool esOrden(std::string_view palabra) {
    return std::any_of(std::begin(usos), std::end(usos),
                       [palabra](const Uso& u) { return u.orden == palabra; });
}

std::vector<std::string_view> nombresParecidos(std::string_view escrito,
                                               std::span<const Programa> lista) {
    const std::string e = minusculas(escrito);
    std::vector<std::string_view> parecidos;
    if (e.size() >= 2) {
        for (const Programa& p : lista)
            if (p.nombre.starts_with(e) && parecidos.size() < maximoParecidos)
                parecidos.push_back(p.nombre);
        if (!parecidos.empty()) return parecidos;
    }
    // A third of the letters may be wrong, rounded to the nearest, and always one: two
    // edits in five letters ("ardxi" is radix with two pairs swapped), not three in six.
    const std::size_t tope = std::max<std::size_t>(1, (e.size() + 1) / 3);
    std::size_t mejor = tope + 1;
    for (const Programa& p : lista) {
        const std::size_t d = distancia(e, p.nombre);
        if (d < mejor) {
            mejor = d;
            parecidos.clear();
        }
        if (d == mejor && d <= tope && parecidos.size() < maximoParecidos)
            parecidos.push_back(p.nombre);
    }
    return parecidos;
}

std::string textoParecidos(std::string_view escrito) {
    std::string lista;
    for (const std::string_view nombre : nombresParecidos(escrito))
        lista.append(nombre).append("\n");
    return lista;
}

std::string enumerar(const std::vector<std::string_view>& nombres) {
    std::string s;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        if (i > 0) s += i + 1 == nombres.size() ? " o " : ", ";
        s += nombres[i];
    }
    return s;
}

std::string textoLista(std::string_view invocado) {
    std::size_t ancho = 0;
    for (const Programa& p : programas) ancho = std::max(ancho, p.nombre.size());
    std::string s;
    s.append("Uso: ").append(invocado).append(" ").append(usoLanzador).append("\n");
    std::string_view grupo;
    for (const Programa& p : programas) {
        if (p.grupo != grupo) {
            grupo = p.grupo;
            s.append("\n").append(grupo).append("\n");
        }
        s.append("  ").append(p.nombre).append(ancho + 2 - p.nombre.size(), ' ');
        s.append(p.descripcion).append("\n");
    }
    s.append("\nMás: ").append(invocado).append(" --help\n");
    return s;
}

namespace {

// The help as it reads; each {marca} is filled in from the launcher's name and the
// tools' grammar.
constexpr std::string_view plantillaAyuda = R"(Uso: {invocado} {uso}
{usos}
Inicia uno de los programas de consola de un curso de introducción a la
programación con los argumentos dados. El programa lee del teclado y escribe
en la pantalla como si se hubiera iniciado él solo, y su estado de salida es
el del programa. Sin argumentos, muestra la lista de programas.

Órdenes para practicar con los programas (necesitan python3):
{resumenes}{nota}Cada orden explica sus opciones con --help.

Opciones:
  -h, --help             muestra esta ayuda y termina
  --version              muestra la versión y termina

Estado de salida: el del programa; 2 si el nombre no es el de ningún programa
o la orden está mal escrita.
Más información: man ejercicios
)";

struct Marca {
    std::string_view nombre;
    std::string_view valor;
};

std::string rellenar(std::string_view plantilla, std::initializer_list<Marca> marcas) {
    std::string s;
    for (;;) {
        const std::size_t abre = plantilla.find('{');
        const std::size_t cierra = plantilla.find('}', abre);
        if (cierra == std::string_view::npos) return s.append(plantilla);
        s.append(plantilla.substr(0, abre));
        const std::string_view nombre = plantilla.substr(abre + 1, cierra - abre - 1);
        for (const Marca& m : marcas)
            if (m.nombre == nombre) s.append(m.valor);
        plantilla.remove_prefix(cierra + 1);
    }
}

}  // namespace

std::string textoAyuda(std::string_view invocado) {
    std::string lineasDeUso;
    for (const Uso& u : usos)
        lineasDeUso.append("     ")
            .append(invocado)
            .append(" ")
            .append(u.orden)
            .append(" ")
            .append(u.operandos)
            .append("\n");
    std::size_t ancho = 0;
    for (const Uso& u : usos) ancho = std::max(ancho, u.orden.size());
    std::string resumenes;
    for (const Uso& u : usos)
        if (!u.resumen.empty())
            resumenes.append("  ")
                .append(u.orden)
                .append(ancho + 3 - u.orden.size(), ' ')
                .append(u.resumen)
                .append("\n");
    return rellenar(plantillaAyuda, {{"invocado", invocado},
                                     {"uso", usoLanzador},
                                     {"usos", lineasDeUso},
                                     {"resumenes", resumenes},
                                     {"nota", notaOrdenes}});
}

std::string textoVersion() {
    return "ejercicios " EJERCICIOS_VERSION
           "\n"
           "Copyright (c) 2026 Los autores de ejercicios\n"
           "Licencia MIT: se puede usar, copiar, modificar y distribuir libremente.\n";
}

std::string textoDesconocido(std::string_view invocado, std::string_view escrito) {
    std::string s;
    s.append(invocado).append(": no hay ningún programa llamado «").append(escrito).append("».\n");
    const auto parecidos = nombresParecidos(escrito);
    if (!parecidos.empty()) s.append("¿Quisiste decir ").append(enumerar(parecidos)).append("?\n");
    s.append("Escribe «").append(invocado).append("» sin argumentos para ver la lista.\n");
    return s;
}

}  // namespace lanzador

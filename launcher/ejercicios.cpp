// ejercicios: starts one of the programs by name, lists them, or hands a learners'
// subcommand to its Python tool. Everything is found relative to this executable
// (ROOT/bin/ejercicios beside ROOT/libexec/ejercicios/ and ROOT/share/ejercicios/), so
// an installed tree works wherever it is moved or unpacked.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lanzador.hpp"

using namespace lanzador;

namespace {

std::string_view invocado = "ejercicios";  // the name it was started as, for its messages

bool escribirTodo(int descriptor, std::string_view texto) {
    while (!texto.empty()) {
        const ssize_t n = ::write(descriptor, texto.data(), texto.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        texto.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Like the programs, output that cannot be written is never lost silently.
int mostrar(std::string_view texto) {
    if (escribirTodo(1, texto)) return 0;
    std::string aviso(invocado);
    aviso += ": error de escritura\n";
    escribirTodo(2, aviso);
    return 1;
}

int fallar(int estado, std::string_view texto) {
    escribirTodo(2, texto);
    return estado;
}

std::string mensaje(std::string_view texto) {
    std::string s(invocado);
    s.append(": ").append(texto).append("\n");
    return s;
}

// ROOT: the folder above the one holding this executable, links resolved.
std::string raiz() {
    char ruta[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (n <= 0) return {};
    std::string s(ruta, static_cast<std::size_t>(n));
    for (int i = 0; i < 2; ++i) {
        const auto barra = s.rfind('/');
        if (barra == std::string::npos) return {};
        s.erase(barra);
    }
    return s.empty() ? "/" : s;
}

int iniciarPrograma(const std::string& base, const Programa& programa, int argc, char* argv[]) {
    const std::string ruta = base + "/libexec/ejercicios/" + std::string(programa.nombre);
    const std::string nombre(programa.nombre);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(nombre.c_str()));  // its bare name, as if started alone
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(ruta.c_str(), args.data());
    const int error = errno;
    return fallar(error == ENOENT ? 127 : 126,
                  mensaje("no se puede iniciar " + ruta + ": " + std::strerror(error)));
}

int iniciarOrden(const std::string& base, int argc, char* argv[]) {
    const std::string guion = base + "/share/ejercicios/learners/ejercicios.py";
    if (::access(guion.c_str(), R_OK) != 0)
        return fallar(2, mensaje("la orden «" + std::string(argv[1]) +
                                 "» no está instalada: falta " + guion));
    std::vector<char*> args;
    args.push_back(const_cast<char*>("python3"));
    args.push_back(const_cast<char*>(guion.c_str()));
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::setenv("EJERCICIOS_RAIZ", base.c_str(), 1);
    // The folder that holds the tools' package first, then any PYTHONPATH the user had.
    // An empty one adds nothing: an empty entry would put the current folder on Python's path.
    std::string rutaPython = base + "/share/ejercicios";
    if (const char* previa = std::getenv("PYTHONPATH"); previa != nullptr && *previa != '\0')
        rutaPython.append(":").append(previa);
    ::setenv("PYTHONPATH", rutaPython.c_str(), 1);
    // The system's interpreter, the one the package depends on, before whatever python3
    // comes first on PATH (a version manager's shim costs a tenth of a second a start,
    // and a virtual environment's may be older than the tools need); PATH's without it.
    // Its argument 0 is its path, from which it finds its own (sys.executable).
    args[0] = const_cast<char*>(EJERCICIOS_PYTHON);
    ::execv(args[0], args.data());
    args[0] = const_cast<char*>("python3");
    ::execvp(args[0], args.data());
    const int error = errno;
    if (error == ENOENT)
        return fallar(2, mensaje("la orden «" + std::string(argv[1]) +
                                 "» necesita python3, que no está instalado"));
    return fallar(126,
                  mensaje(std::string("no se puede iniciar python3: ") + std::strerror(error)));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 0 && argv[0][0] != '\0') invocado = argv[0];
    if (argc < 2) return mostrar(textoLista(invocado));

    const std::string_view primero = argv[1];
    if (primero == "-h" || primero == "--help") return mostrar(textoAyuda(invocado));
    if (primero == "--version") return mostrar(textoVersion());
    // For the learners' tools, which name programs too: the names a mistyped one may
    // have meant, one per line.
    if (primero == "--parecidos" && argc == 3) return mostrar(textoParecidos(argv[2]));
    if (primero.starts_with('-'))
        return fallar(2, mensaje("opción desconocida «" + std::string(primero) + "»") + "Prueba «" +
                             std::string(invocado) + " --help».\n");

    const Programa* programa = buscarPrograma(primero);
    if (programa == nullptr && !esOrden(primero))
        return fallar(2, textoDesconocido(invocado, primero));

    const std::string base = raiz();
    if (base.empty())
        return fallar(127,
                      mensaje("no se sabe dónde está instalado (no se puede leer /proc/self/exe)"));
    if (programa != nullptr) return iniciarPrograma(base, *programa, argc, argv);
    return iniciarOrden(base, argc, argv);
}

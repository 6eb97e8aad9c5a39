// distinct: ten numbers, each different from those before it, then listed
// Reads integers until ten different ones have been accepted.
#include <cstdint>

#include "console/console.hpp"

using namespace consola;

namespace {

constexpr int tamano = 10;

}  // namespace

int main() {
    std::int32_t valores[tamano];
    for (int i = 0; i < tamano; ++i) {
        int repetido;
        do {
            escribir("\nIntroduce un valor al array del elemento %d: ", i);
            valores[i] = leerEntero();
            repetido = 0;
            // Earlier elements are all different, so at most one matches.
            for (int j = 0; j < i; ++j) {
                if (valores[j] == valores[i]) {
                    repetido = 1;
                    escribir("\nEs un valor repetido, vuelve a intentarlo.");
                }
            }
        } while (repetido == 1);
    }
    escribirLinea("\nLos valores del array son:");
    for (const std::int32_t valor : valores) escribir("%d ", valor);
    escribir("\n");
    return 0;
}

// ledger: keeps an account balance over amounts charged or deposited
// Reads an amount, then an answer to go on (s/n), until the answer is n or N.
#include <cstdint>

#include "basicinput/ledger.hpp"
#include "console/console.hpp"

using namespace consola;
using namespace ledger;

namespace {

void mostrarSaldo(std::int64_t saldo) {
    escribir("\n[i] El saldo actual de la cuenta corriente es de ");
    escribirCentimos(saldo);
    escribir(" Petrodolares\n");
}

}  // namespace

int main() {
    char respuesta = 's';
    std::int64_t saldo = 0;  // in cents
    mostrarSaldo(saldo);
    while (respuesta != 'n' && respuesta != 'N') {
        escribir("\n[+] Introduce el cargo o imposición: ");
        const std::int64_t importe = leerNumeroDecimal(
            [saldo](const Decimal& decimal) { return convertirImporte(decimal, saldo); });
        actualizarSaldo(saldo, importe);
        mostrarSaldo(saldo);
        escribir("\n[+] Quiere realizar otra operación? (s/n): ");
        leerByte();  // normally the newline after the amount
        respuesta = leerCaracter();
        leerByte();  // normally the newline after the answer
    }
    return 0;
}

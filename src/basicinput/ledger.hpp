// ledger's money: the balance and every amount are whole cents in 64 bits, so no cent
// is ever lost to rounding. Amounts come from the typed digits, not from a float.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "console/console.hpp"

namespace ledger {

// The typed amount in cents, rounded to the nearest cent with halves away from zero.
// No value when the cents do not fit 64 bits.
inline std::optional<std::int64_t> centimosDe(const consola::Decimal& decimal) {
    if (decimal.cuantasCifras == 0) return 0;
    // In cents the value is 0.cifras × 10^enteras: its first `enteras` digits are whole
    // cents and the one after them decides the rounding.
    const std::int64_t enteras = decimal.exponente + 2;
    // Twenty whole digits are at least 10^19, past every 64-bit value.
    if (enteras > 19) return std::nullopt;
    const auto cuantas = static_cast<std::int64_t>(decimal.cuantasCifras);
    std::uint64_t magnitud = 0;  // at most 10^19 - 1 before rounding: fits
    for (std::int64_t i = 0; i < enteras; ++i) {
        const unsigned cifra = i < cuantas ? static_cast<unsigned>(decimal.cifras[i] - '0') : 0u;
        magnitud = magnitud * 10 + cifra;
    }
    if (enteras >= 0 && enteras < cuantas && decimal.cifras[enteras] >= '5') ++magnitud;
    constexpr auto maximo = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitud > (decimal.negativo ? maximo + 1 : maximo)) return std::nullopt;
    return decimal.negativo ? static_cast<std::int64_t>(0 - magnitud)
                            : static_cast<std::int64_t>(magnitud);
}

// The typed amount in cents when adding it keeps the balance within 64 bits.
inline std::optional<std::int64_t> convertirImporte(const consola::Decimal& decimal,
                                                    std::int64_t saldo) {
    const auto importe = centimosDe(decimal);
    if (!importe) return std::nullopt;
    constexpr std::int64_t maximo = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t minimo = std::numeric_limits<std::int64_t>::min();
    const bool seSale = *importe > 0 ? saldo > maximo - *importe : saldo < minimo - *importe;
    if (seSale) return std::nullopt;
    return importe;
}

// The amount is one that convertirImporte accepted for this balance.
inline void actualizarSaldo(std::int64_t& saldo, std::int64_t importe) { saldo += importe; }

// Cents written as "%.2f" writes their value in units: 0.00, -0.50, 1000000.01.
inline void escribirCentimos(std::int64_t centimos) {
    const bool negativo = centimos < 0;
    const std::uint64_t magnitud =
        negativo ? 0 - static_cast<std::uint64_t>(centimos) : static_cast<std::uint64_t>(centimos);
    const auto unidades = static_cast<std::int64_t>(magnitud / 100);
    const auto resto = static_cast<int>(magnitud % 100);
    consola::escribir("%s%d.%d%d", negativo ? "-" : "", unidades, resto / 10, resto % 10);
}

}  // namespace ledger

// greeter: the counted loop of greetings.
#pragma once

#include <cstdint>

// Calls saludo() once for each contador from 1 to veces; not at all when veces is 0 or
// negative. The counter is 64 bits wide so that the loop ends for veces = 2147483647.
template <class Saludo>
inline void saludar(std::int32_t veces, Saludo saludo) {
    for (std::int64_t contador = 1; contador <= veces; ++contador) saludo();
}

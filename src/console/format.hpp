// Format strings checked at compile time: each conversion (%d %o %x %c %s %f %.Nf)
// must match the type of its argument, or the program does not build; "%%" is one '%'. The string
// is split into literal pieces and conversions once, by the compiler, so writing never parses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace consola {

// A 128-bit integer, for a sum whose number of terms has no bound; %d writes it.
__extension__ typedef __int128 Entero128;

namespace detalle {

// What a conversion accepts; the argument types map onto these kinds.
enum class Clase : std::uint8_t { entero, real, texto, caracter };

template <class T>
consteval bool esEntero() {
    return std::is_same_v<T, int> || std::is_same_v<T, long> || std::is_same_v<T, long long> ||
           std::is_same_v<T, Entero128>;
}

template <class T>
consteval Clase claseDe() {
    using U = std::remove_cvref_t<T>;
    if constexpr (esEntero<U>()) {
        return Clase::entero;
    } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
        return Clase::real;
    } else if constexpr (std::is_same_v<U, char>) {
        return Clase::caracter;
    } else {
        static_assert(
            std::is_same_v<std::decay_t<U>, char*> || std::is_same_v<std::decay_t<U>, const char*>,
            "a value written must be an integer, a real, a char or a text");
        return Clase::texto;
    }
}

// One conversion: the literal text before it, then what to write.
struct Pieza {
    std::uint16_t inicio = 0;     // where the literal before the conversion starts
    std::uint16_t longitud = 0;   // and how long it is
    char tipo = 0;                // 'd', 'o', 'x', 'c', 's' or 'f'
    std::int8_t precision = 6;    // decimals of %f
    bool conPorcentajes = false;  // the literal holds "%%", each to be written as one '%'
};

// Not constexpr: reaching it while the compiler checks a format is the build error.
inline void formatoIncorrecto(const char*) {}

}  // namespace detalle

template <class... Args>
class Formato {
public:
    template <std::size_t N>
    consteval Formato(const char (&literal)[N]) : texto_(literal, N - 1) {
        constexpr detalle::Clase clases[] = {detalle::claseDe<Args>()..., detalle::Clase::entero};
        static_assert(N - 1 < 65536, "format too long");
        std::size_t desde = 0;
        std::size_t conversion = 0;
        bool conPorcentajes = false;
        std::size_t i = 0;
        while (i < texto_.size()) {
            if (texto_[i] != '%') {
                ++i;
                continue;
            }
            if (i + 1 < texto_.size() && texto_[i + 1] == '%') {
                conPorcentajes = true;
                i += 2;
                continue;
            }
            std::size_t j = i + 1;
            int precision = 6;
            if (j < texto_.size() && texto_[j] == '.') {
                ++j;
                precision = 0;
                while (j < texto_.size() && texto_[j] >= '0' && texto_[j] <= '9') {
                    precision = precision * 10 + (texto_[j] - '0');
                    ++j;
                }
                if (precision > 20) detalle::formatoIncorrecto("precision too large");
                if (j >= texto_.size() || texto_[j] != 'f')
                    detalle::formatoIncorrecto("a precision only goes with %f");
            }
            if (j >= texto_.size()) detalle::formatoIncorrecto("a '%' ends the format");
            const char tipo = texto_[j];
            if (conversion >= sizeof...(Args))
                detalle::formatoIncorrecto("more conversions than values");
            const detalle::Clase clase = clases[conversion];
            switch (tipo) {
                case 'd':
                case 'o':
                case 'x':
                    if (clase != detalle::Clase::entero)
                        detalle::formatoIncorrecto("%d, %o and %x take an integer");
                    break;
                case 'f':
                    if (clase != detalle::Clase::real)
                        detalle::formatoIncorrecto("%f takes a real");
                    break;
                case 's':
                    if (clase != detalle::Clase::texto)
                        detalle::formatoIncorrecto("%s takes a text");
                    break;
                case 'c':
                    if (clase != detalle::Clase::caracter)
                        detalle::formatoIncorrecto("%c takes a char");
                    break;
                default:
                    detalle::formatoIncorrecto("unknown conversion");
            }
            piezas_[conversion] = {static_cast<std::uint16_t>(desde),
                                   static_cast<std::uint16_t>(i - desde), tipo,
                                   static_cast<std::int8_t>(precision), conPorcentajes};
            ++conversion;
            i = j + 1;
            desde = i;
            conPorcentajes = false;
        }
        if (conversion != sizeof...(Args))
            detalle::formatoIncorrecto("fewer conversions than values");
        piezas_[sizeof...(Args)] = {static_cast<std::uint16_t>(desde),
                                    static_cast<std::uint16_t>(texto_.size() - desde), 0, 0,
                                    conPorcentajes};
    }

    constexpr std::string_view texto() const { return texto_; }
    // One piece per value, in order: the literal before its conversion, and the conversion.
    constexpr const detalle::Pieza& pieza(std::size_t i) const { return piezas_[i]; }
    // The literal after the last conversion.
    constexpr const detalle::Pieza& final() const { return piezas_[sizeof...(Args)]; }

private:
    std::string_view texto_;
    // One more than the values: the last holds the final literal. A separate member after
    // an empty array is misplaced by clang 14 when a consteval constructor fills it.
    std::array<detalle::Pieza, sizeof...(Args) + 1> piezas_{};
};

// The format type for a call with these values; the string literal converts to it.
template <class... Args>
using FormatoPara = Formato<std::type_identity_t<std::remove_cvref_t<Args>>...>;

}  // namespace consola

// Formats that must not build: each CASE is one mistake the compiler has to refuse, with
// the diagnostic it must give. tests/format/CMakeLists.txt reads the "#elif CASE" lines:
// the number, the test's name and, in quotes, the formatoIncorrecto text the compiler's
// message must show. CASE 0 is the control, which must build.
#include "console/console.hpp"

using consola::escribir;

void check() {
#if CASE == 0  // every-conversion
    escribir("%d %o %x %c %s %f %.2f 100%%\n", 1, 2, 3, 'c', "texto", 1.0f, 2.0);
#elif CASE == 1   // real-for-integer: "%d, %o and %x take an integer"
    escribir("%d", 1.5f);
#elif CASE == 2   // integer-for-real: "%f takes a real"
    escribir("%f", 3);
#elif CASE == 3   // integer-for-text: "%s takes a text"
    escribir("%s", 3);
#elif CASE == 4   // text-for-char: "%c takes a char"
    escribir("%c", "c");
#elif CASE == 5   // value-missing: "more conversions than values"
    escribir("%d %d", 3);
#elif CASE == 6   // value-too-many: "fewer conversions than values"
    escribir("%d", 3, 4);
#elif CASE == 7   // unknown-conversion: "unknown conversion"
    escribir("%q", 3);
#elif CASE == 8   // precision-on-integer: "a precision only goes with %f"
    escribir("%.2d", 3);
#elif CASE == 9   // precision-too-large: "precision too large"
    escribir("%.21f", 1.0);
#elif CASE == 10  // lone-percent: "a '%' ends the format"
    escribir("100%");
#elif CASE == 11  // escaped-percent-takes-no-value: "fewer conversions than values"
    escribir("100%%d", 3);
#endif
}

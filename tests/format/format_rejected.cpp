// Formats that must not build: each CASO is one mistake the compiler has to refuse.
// CASO 0 is the control, which must build.
#include "console/console.hpp"

using consola::escribir;

void probar() {
#if CASO == 0
    escribir("%d %o %x %c %s %f %.2f\n", 1, 2, 3, 'c', "texto", 1.0f, 2.0);
#elif CASO == 1
    escribir("%d", 1.5f);  // a real for an integer
#elif CASO == 2
    escribir("%f", 3);  // an integer for a real
#elif CASO == 3
    escribir("%s", 3);  // an integer for a text
#elif CASO == 4
    escribir("%d %d", 3);  // a value missing
#elif CASO == 5
    escribir("%d", 3, 4);  // a value too many
#elif CASO == 6
    escribir("%q", 3);  // no such conversion
#elif CASO == 7
    escribir("%.2d", 3);  // a precision on an integer
#elif CASO == 8
    escribir("100%");  // a lone percent sign
#endif
}

/* The worst-case peers: the every-candidate loops, one candidate at a time, with 32-bit
 * counters that stop at the number itself instead of passing the largest int.
 *
 *   candidatos suma N       sum of the divisors 1..N             (household option 4)
 *   candidatos cuenta N     count of the divisors 1..N, prime when 2  (trio option 4)
 *   candidatos perfecto N   sum of the divisors below N equals N  (trio option 5)
 *   candidatos amigos A B   both sums of the divisors below A and B   (friendly)
 *   candidatos primo N      first divisor from 2 to N - 1           (stopper)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long long sumaHasta(int n, int incluido) {
    long long suma = 0;
    for (int i = 1; i < n || (incluido && i == n); i++) {
        if (n % i == 0) suma += i;
        if (i == n) break;
    }
    return suma;
}

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const int n = atoi(argv[2]);
    if (strcmp(argv[1], "suma") == 0) {
        printf("%lld\n", sumaHasta(n, 1));
    } else if (strcmp(argv[1], "cuenta") == 0) {
        int cuenta = 0;
        for (int i = 1; i <= n; i++) {
            if (n % i == 0) cuenta++;
            if (i == n) break;
        }
        printf("%s\n", cuenta == 2 ? "primo" : "no primo");
    } else if (strcmp(argv[1], "perfecto") == 0) {
        printf("%s\n", sumaHasta(n, 0) == n ? "perfecto" : "no perfecto");
    } else if (strcmp(argv[1], "amigos") == 0 && argc > 3) {
        const int m = atoi(argv[3]);
        const long long a = sumaHasta(n, 0), b = sumaHasta(m, 0);
        printf("%lld %lld %s\n", a, b, a == m && b == n ? "amigos" : "no amigos");
    } else if (strcmp(argv[1], "primo") == 0) {
        int divisor = 2;
        while (divisor < n && n % divisor != 0) divisor++;
        printf("%s\n", n > 1 && divisor >= n ? "primo" : "no primo");
    } else {
        return 2;
    }
    return 0;
}

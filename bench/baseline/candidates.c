/* The worst-case peers: the every-candidate loops, one candidate at a time, with 32-bit
 * counters that stop at the number itself instead of passing the largest int.
 *
 *   candidates sum N          sum of the divisors 1..N                  (household option 4)
 *   candidates count N        count of the divisors 1..N, prime when 2  (trio option 4)
 *   candidates perfect N      sum of the divisors below N equals N      (trio option 5)
 *   candidates amicable A B   both sums of the divisors below A and B   (friendly)
 *   candidates prime N        first divisor from 2 to N - 1             (stopper)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long long sumUpTo(int n, int inclusive) {
    long long sum = 0;
    for (int i = 1; i < n || (inclusive && i == n); i++) {
        if (n % i == 0) sum += i;
        if (i == n) break;
    }
    return sum;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int n = atoi(argv[2]);
    if (strcmp(argv[1], "sum") == 0) {
        printf("%lld\n", sumUpTo(n, 1));
    } else if (strcmp(argv[1], "count") == 0) {
        int count = 0;
        for (int i = 1; i <= n; i++) {
            if (n % i == 0) count++;
            if (i == n) break;
        }
        printf("%s\n", count == 2 ? "prime" : "not prime");
    } else if (strcmp(argv[1], "perfect") == 0) {
        printf("%s\n", sumUpTo(n, 0) == n ? "perfect" : "not perfect");
    } else if (strcmp(argv[1], "amicable") == 0 && argc > 3) {
        const int m = atoi(argv[3]);
        const long long a = sumUpTo(n, 0), b = sumUpTo(m, 0);
        printf("%lld %lld %s\n", a, b, a == m && b == n ? "amicable" : "not amicable");
    } else if (strcmp(argv[1], "prime") == 0) {
        int divisor = 2;
        while (divisor < n && n % divisor != 0) divisor++;
        printf("%s\n", n > 1 && divisor >= n ? "prime" : "not prime");
    } else {
        return 2;
    }
    return 0;
}

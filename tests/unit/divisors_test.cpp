// The divisor pairs try candidates only up to the square root; the sums and the prime
// test must give what trying every candidate from 1 to the number gives.
#include "shared/divisors.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What trying every candidate finds: how many divide the number and their sum.
struct Divisores {
    std::int64_t cuantos = 0;
    std::int64_t suma = 0;
};

// Prime: exactly two divisors; the sums with and without the number itself.
void compararCon(std::int32_t n, const Divisores& d) {
    ASSERT_EQ(divisores::esPrimo(n), d.cuantos == 2) << "n = " << n;
    ASSERT_EQ(divisores::suma(n), d.suma) << "n = " << n;
    ASSERT_EQ(divisores::sumaPropios(n), n > 0 ? d.suma - n : 0) << "n = " << n;
}

// Every n from -10 to 200000, against every candidate of every n. One number at a time
// that would take half a minute, so the same candidates are swept the other way round:
// each i from 1 to the bound counts for every n it divides. The range holds squares of
// primes (the root is the only divisor found), products of two close primes and the
// numbers below 2 that have no divisor sum or are not prime.
TEST(Divisores, AgreeWithEveryCandidateUpTo200000) {
    constexpr std::int32_t tope = 200000;
    std::vector<Divisores> divisores(tope + 1);
    for (std::int32_t i = 1; i <= tope; ++i) {
        for (std::int32_t n = i; n <= tope; n += i) {
            ++divisores[static_cast<std::size_t>(n)].cuantos;
            divisores[static_cast<std::size_t>(n)].suma += i;
        }
    }
    for (std::int32_t n = -10; n <= tope; ++n) {
        compararCon(n, n <= 0 ? Divisores{} : divisores[static_cast<std::size_t>(n)]);
        if (HasFatalFailure()) return;  // the first difference is enough
    }
}

// A prime power of a factorization.
struct Potencia {
    std::int64_t primo;
    int exponente;
};

bool esPrimoProbando(std::int64_t p) {
    if (p < 2) return false;
    for (std::int64_t d = 2; d * d <= p; ++d) {
        if (p % d == 0) return false;
    }
    return true;
}

// What the factorization says: (a + 1) divisors for each p^a, and a divisor sum that is
// the product of each 1 + p + ... + p^a.
Divisores porFactores(const std::vector<Potencia>& factores) {
    Divisores d{1, 1};
    for (const auto& [primo, exponente] : factores) {
        std::int64_t terminos = 1;
        std::int64_t potencia = 1;
        for (int k = 0; k < exponente; ++k) {
            potencia *= primo;
            terminos += potencia;
        }
        d.cuantos *= exponente + 1;
        d.suma *= terminos;
    }
    return d;
}

// At the top of the 32-bit range, where the square of the candidate after the root
// leaves 32 bits and the sums pass them, against sums from known factorizations (each
// checked: its primes are primes and its product is the number).
TEST(Divisores, AgreeWithTheFactorizationsNearTheTop) {
    const struct {
        std::int32_t n;
        std::vector<Potencia> factores;
    } casos[] = {
        {2147483647, {{2147483647, 1}}},  // the largest value, a prime
        {2147483629, {{2147483629, 1}}},  // the prime below it
        {2147483646, {{2, 1}, {3, 2}, {7, 1}, {11, 1}, {31, 1}, {151, 1}, {331, 1}}},
        {2147483645, {{5, 1}, {19, 1}, {22605091, 1}}},    // a large prime partner
        {2147395600, {{2, 4}, {5, 2}, {7, 2}, {331, 2}}},  // 46340^2, its root counted once
        {2147302777, {{46327, 1}, {46351, 1}}},            // two primes around the root
        {2095133040, {{2, 4}, {3, 4}, {5, 1}, {7, 1}, {11, 1}, {13, 1}, {17, 1}, {19, 1}}},
    };
    for (const auto& caso : casos) {
        std::int64_t producto = 1;
        for (const auto& [primo, exponente] : caso.factores) {
            ASSERT_TRUE(esPrimoProbando(primo)) << primo;
            for (int k = 0; k < exponente; ++k) producto *= primo;
        }
        ASSERT_EQ(producto, caso.n);
        compararCon(caso.n, porFactores(caso.factores));
    }
}

}  // namespace

// The divisor pairs try candidates only up to the square root; the sums and the prime
// test must give what trying every candidate from 1 to the number gives.
#include "numbers/divisores.hpp"

#include <cstdint>
#include <string>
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

// The plain loop over every candidate from 1 to numero. The counter is unsigned so that
// it can pass 2147483647 when numero is that value.
Divisores probandoCadaCandidato(std::int32_t numero) {
    Divisores d;
    const auto n = static_cast<std::uint32_t>(numero);
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (n % i == 0) {
            ++d.cuantos;
            d.suma += i;
        }
    }
    return d;
}

// At the top of the 32-bit range, where the square of the candidate after the root
// leaves 32 bits and the sums pass them. Each costs two billion divisions, so only these.
class DivisoresNearTheTop : public testing::TestWithParam<std::int32_t> {};

TEST_P(DivisoresNearTheTop, AgreeWithEveryCandidate) {
    compararCon(GetParam(), probandoCadaCandidato(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Sample, DivisoresNearTheTop,
    testing::Values(2147483647,   // the largest value, a prime
                    2147483646,   // 2 * 3^2 * 7 * 11 * 31 * 151 * 331: 192 divisors
                    2147395600),  // 46340^2, the largest square: its root counted once
    [](const testing::TestParamInfo<std::int32_t>& caso) {
        return "n_" + std::to_string(caso.param);
    });

}  // namespace

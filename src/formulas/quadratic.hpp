// The arithmetic of quadratic: a square root by Heron's iteration in single precision,
// the discriminant and the two roots of A·x² + B·x + C = 0.
#pragma once

#include <cmath>
#include <limits>

// Heron's iteration from n / 2 until the square of the estimate lies within 0.0001 of n.
// From 2^10 upward single precision is too coarse for that tolerance on some arguments:
// there the estimate settles on a value that the update gives back unchanged, and the
// iteration stops on it. Every non-negative float ends one way or the other.
inline float raizCuadrada(float n) {
    if (n < 0.0f) return std::numeric_limits<float>::quiet_NaN();
    const float tolerancia = 0.0001f;
    float estimacion = n / 2.0f;
    while (estimacion * estimacion - n > tolerancia || n - estimacion * estimacion > tolerancia) {
        const float anterior = estimacion;
        estimacion = (n / estimacion + estimacion) / 2.0f;
        if (estimacion == anterior) break;
    }
    return estimacion;
}

// B·B − (4·A)·C, in single precision.
inline float calcularDiscriminante(float A, float B, float C) { return B * B - 4.0f * A * C; }

// The roots (−B + √Δ) / 2A into raiz1 and (−B − √Δ) / 2A into raiz2; both 0 when the
// discriminant is negative or not a number.
inline void calcularRaices(float A, float B, float C, float& raiz1, float& raiz2) {
    const float discriminante = calcularDiscriminante(A, B, C);
    if (discriminante < 0.0f || std::isnan(discriminante)) {
        raiz1 = 0.0f;
        raiz2 = 0.0f;
        return;
    }
    const float raizDiscriminante = raizCuadrada(discriminante);
    raiz1 = (raizDiscriminante - B) / (A + A);
    raiz2 = (-B - raizDiscriminante) / (A + A);
}

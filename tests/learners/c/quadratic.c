#include <stdio.h>

static float raizCuadrada(float n) {
    float estimacion = n / 2.0f;
    const float tolerancia = 0.0001f;
    while (estimacion * estimacion - n > tolerancia || n - estimacion * estimacion > tolerancia)
        estimacion = (n / estimacion + estimacion) / 2.0f;
    return estimacion;
}

static void calcularRaices(float a, float b, float c, float* raiz1, float* raiz2) {
    float discriminante = b * b - 4.0f * a * c;
    float raizDiscriminante = raizCuadrada(discriminante);
    *raiz1 = (raizDiscriminante - b) / (a + a);
    *raiz2 = (-b - raizDiscriminante) / (a + a);
}

int main(void) {
    float a, b, c, raiz1, raiz2;
    printf("Introduce los coeficientes de la ecuacion de segundo grado.\nA: ");
    scanf("%f", &a);
    printf("B: ");
    scanf("%f", &b);
    printf("C: ");
    scanf("%f", &c);
    if (a == 0 && b == 0) {
        printf("\nNo es una ecuación: A y B son 0\n\n");
        return 0;
    }
    if (a == 0) {
        float raiz = -c / b;
        if (raiz == 0) raiz = 0;
        printf("\nLa ecuación es de primer grado; su raíz es %.2f\n\n", raiz);
        return 0;
    }
    if (b * b - 4.0f * a * c < 0) {
        printf("\nLa ecuación no tiene raíces reales\n\n");
        return 0;
    }
    calcularRaices(a, b, c, &raiz1, &raiz2);
    printf("\nLas raices son: %.2f y %.2f\n\n", raiz1, raiz2);
    return 0;
}

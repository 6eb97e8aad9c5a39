#include <stdio.h>

int main(void) {
    int primerNumero, segundoNumero, tercerNumero, opcion;
    printf("\nOpera con 3 numeros en un menú");
    printf("\n###########");
    printf("\n");
    printf("\nIntroduce un número: ");
    scanf("%d", &primerNumero);
    printf("\nIntroduce otro número: ");
    scanf("%d", &segundoNumero);
    printf("\nIntroduce el tercer número: ");
    scanf("%d", &tercerNumero);
    printf("\n### MENÚ ###");
    printf("\n1 Suma el primer y segundo número.");
    printf("\n2 Multiplicar el segundo con el tercero.");
    printf("\n3 Mostrar los tres números en orden.");
    printf("\n4 Comprobar si el primero es primo.");
    printf("\n5 Comprobar si el segundo es un número perfecto.");
    printf("\n6 Salir\n");
    printf("\nIntroduce una opción del 1 al 6: ");
    scanf("%d", &opcion);
    int p = primerNumero, s = segundoNumero, t = tercerNumero;
    switch (opcion) {
        case 1:
            printf("\nEl resultado de la suma entre el primer y segundo numero es: %d\n", p + s);
            break;
        case 2:
            printf(
                "\nEl resultado de la multiplicación entre el segundo con el tercer número es: "
                "%d\n",
                s * t);
            break;
        case 3:
            if (p < s) {
                if (p < t) {
                    if (s < t)
                        printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", p, s, t);
                    else
                        printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", p, t, s);
                } else {
                    printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", t, p, s);
                }
            } else {
                if (p < t)
                    printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", s, p, t);
                else if (t < s)
                    printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", t, s, p);
                else
                    printf("Los números ordenados de menor a mayor son: %d %d %d\n\n", s, t, p);
            }
            break;
        case 4: {
            int contadorDivisores = 0;
            for (int divisor = 1; divisor <= p; divisor++)
                if (p % divisor == 0) contadorDivisores++;
            if (contadorDivisores == 2)
                printf("\nEl primer número es primo\n");
            else
                printf("\nEl primer número no es primo\n");
            break;
        }
        case 5: {
            int suma = 0;
            for (int divisor = 1; divisor < s; divisor++)
                if (s % divisor == 0) suma += divisor;
            if (s > 0 && suma == s)
                printf("\nEl segundo número es perfecto\n");
            else
                printf("\nEl segundo número no es perfecto\n");
            break;
        }
        case 6:
            printf("\nHasta pronto!\n");
            break;
        default:
            printf("\nNo es un valor correcto\n\n");
    }
    return 0;
}

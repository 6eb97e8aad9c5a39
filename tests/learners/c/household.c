#include <stdio.h>

static float calcularCostePintura(float altura, float anchura, float precio) {
    return altura * anchura * precio;
}

static const char* calcularMesString(int mes) {
    static const char* nombresMes[12] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                         "Mayo",       "Junio",   "Julio",     "Agosto",
                                         "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return nombresMes[mes - 1];
}

static void calcularConsumoAgua(float* consumoTotal, int* mes, int* anio) {
    int meses;
    float consumoMes;
    printf("¿Cuántos meses quieres introducir? ");
    scanf("%d", &meses);
    for (int i = 1; i <= meses; i++) {
        if (*mes == 12) {
            *mes = 1;
            (*anio)++;
        } else {
            (*mes)++;
        }
        printf("Introduce el consumo de agua del mes %d: ", *mes);
        scanf("%f", &consumoMes);
        *consumoTotal = consumoMes + *consumoTotal;
    }
}

static void intercambiarValores(int* a, int* b) {
    int aux = *a;
    *a = *b;
    *b = aux;
}

static int sumaDivisores(int numero) {
    int suma = 0;
    for (int i = 1; i <= numero; i++)
        if (numero % i == 0) suma += i;
    return suma;
}

int main(void) {
    int opcion;
    float consumoTotal = 60.0f;
    int mes = 6, anio = 2021;
    do {
        printf("\n[+] Elige una opción:\n");
        printf("1. Calcular el coste total de pintura necesario para pintar una pared\n");
        printf("2. Calcular el consumo total de agua acumulado\n");
        printf("3. Intercambiar los valores de dos números enteros\n");
        printf("4. Calcular la suma de los divisores de un número entero\n");
        printf("5. Salir\n\n");
        printf("> ");
        scanf("%d", &opcion);
        if (opcion == 1) {
            float altura, anchura, precio;
            printf("\n[+] Introduce la altura de la pared: ");
            scanf("%f", &altura);
            printf("[+] Introduce la anchura de la pared: ");
            scanf("%f", &anchura);
            printf("[+] Introduce el precio de la pintura por metro cuadrado: ");
            scanf("%f", &precio);
            float coste = calcularCostePintura(altura, anchura, precio);
            printf(
                "\n[+] El coste total de pintura necesario para pintar la pared es de %.2f euros\n",
                coste);
        } else if (opcion == 2) {
            calcularConsumoAgua(&consumoTotal, &mes, &anio);
            printf(
                "\n[+] El consumo total de agua acumulado hasta %s del año %d es de %.2f litros\n",
                calcularMesString(mes), anio, consumoTotal);
        } else if (opcion == 3) {
            int primerNumero, segundoNumero;
            printf("\n[+] Introduce el primer número entero: ");
            scanf("%d", &primerNumero);
            printf("[+] Introduce el segundo número entero: ");
            scanf("%d", &segundoNumero);
            intercambiarValores(&primerNumero, &segundoNumero);
            printf("\n[+] Los valores intercambiados son: %d y %d\n", primerNumero, segundoNumero);
        } else if (opcion == 4) {
            int numero;
            printf("[+] Introduce un número entero: ");
            scanf("%d", &numero);
            printf("\n[+] La suma de los divisores de %d es: %d\n", numero, sumaDivisores(numero));
        } else if (opcion == 5) {
            printf("\n[!] Saliendo...\n");
        } else {
            printf("[!] Opción no válida\n");
        }
    } while (opcion != 5);
    return 0;
}

#include <math.h>
#include <stdio.h>

int main(void) {
    int primerNumero, segundoNumero, opcion;
    float potencia;
    printf("\nIntroduce el primer numero para operar\n");
    scanf("%d", &primerNumero);
    printf("\nIntroduce el segundo numero para operar\n");
    scanf("%d", &segundoNumero);
    printf("\nIntroduce una opción del 1 al 5: ");
    printf("\n1 Suma ");
    printf("\n2 División");
    printf("\n3 diferencia");
    printf("\n4 producto");
    printf("\n5 potencia\n");
    scanf("%d", &opcion);
    switch (opcion) {
        case 1:
            printf("\nEl resultado de la suma es: %d\n", primerNumero + segundoNumero);
            break;
        case 2:
            if (segundoNumero == 0)
                printf("\nNo se puede dividir entre 0\n");
            else
                printf("\nEl resultado de la división es: %d\n", primerNumero / segundoNumero);
            break;
        case 3:
            printf("\nEl resultado de la resta es: %d\n", primerNumero - segundoNumero);
            break;
        case 4:
            printf("\nEl resultado de la multiplicación es: %d\n", primerNumero * segundoNumero);
            break;
        case 5:
            potencia = (float)pow(primerNumero, segundoNumero);
            printf("\nEl resultado de la potencia es: %f\n", potencia);
            break;
        default:
            printf("\nNo es un valor correcto\n\n");
    }
    return 0;
}

#include <stdio.h>

static void actualizarSaldo(float* saldo, float importe) { *saldo = *saldo + importe; }

int main(void) {
    char respuesta = 's';
    float saldo = 0, importe;
    printf("\n[i] El saldo actual de la cuenta corriente es de %.2f Petrodolares\n", saldo);
    while (respuesta != 'n' && respuesta != 'N') {
        printf("\n[+] Introduce el cargo o imposición: ");
        scanf("%f", &importe);
        actualizarSaldo(&saldo, importe);
        printf("\n[i] El saldo actual de la cuenta corriente es de %.2f Petrodolares\n", saldo);
        printf("\n[+] Quiere realizar otra operación? (s/n): ");
        getchar();
        scanf(" %c", &respuesta);
        getchar();
    }
    return 0;
}

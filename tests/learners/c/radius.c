#include <stdio.h>

int main(void) {
    float radio, area;
    printf("\nIndica el radio de una circunferencia: ");
    scanf("%f", &radio);
    area = (float)((double)(radio * radio) * 3.14);
    printf("\nEl area de la circunferencia de radio %.2f es %.3f\n", radio, area);
    return 0;
}

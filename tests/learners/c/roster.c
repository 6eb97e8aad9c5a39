#include <stdio.h>

struct Persona {
    char nombre[50];
    int edad;
    char mail[50];
    float altura;
    int dia, mes, anio;
};

static void tomar(struct Persona* p, int k) {
    printf("\nIntroduce el nombre de la persona %d: ", k);
    scanf("%49s", p->nombre);
    printf("\nIntroduce ahora la edad: ");
    scanf("%d", &p->edad);
    printf("\nIntroduce el mail: ");
    scanf("%49s", p->mail);
    printf("\nIntroduce la altura: ");
    scanf("%f", &p->altura);
    printf("\nIntroduce el día de registro: ");
    scanf("%d", &p->dia);
    printf("\nIntroduce el día de registro: ");
    scanf("%d", &p->mes);
    printf("\nIntroduce el día de registro: ");
    scanf("%d", &p->anio);
    printf("\nLa persona registrada es %s con %d años, con email %s y una altura de %.2f",
           p->nombre, p->edad, p->mail, p->altura);
    printf("\nFecha de registro: %d/%d/%d", p->dia, p->mes, p->anio);
    printf("\n");
}

int main(void) {
    struct Persona persona1, persona2, persona3;
    tomar(&persona1, 1);
    tomar(&persona2, 2);
    tomar(&persona3, 3);
    return 0;
}

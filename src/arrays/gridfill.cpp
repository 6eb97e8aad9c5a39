// gridfill: a matrix of four rows by three columns, typed in and printed as a table
// Reads twelve integers, row after row.
#include "arrays/gridfill.hpp"

int main() {
    gridfill::Matriz matriz;
    gridfill::cargar(matriz);
    gridfill::mostrar(matriz);
    return 0;
}

"""`ejercicios exportar`: an exercise's cases written for Moodle."""

import raiz


def exportar(operandos, todo=False, salida=None, todos=None, casos=None):
    raise raiz.ErrorDeUso("todavía no sé exportar")

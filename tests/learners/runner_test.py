#!/usr/bin/env python3
"""The limits every checked program runs under: what ends a run, and what is left of it
afterwards (no working folder, no process)."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "learners"))
import ejecucion  # noqa: E402


def shell(script, entrada=b"", tiempo=5.0):
    return ejecucion.Peticion(["sh", "-c", script], "/bin/sh", entrada, tiempo)


def gone(pid):
    """The process no longer runs (a zombie whose parent has not reaped it counts)."""
    for _ in range(100):
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.02)
    return False


class Limits(unittest.TestCase):
    def test_what_ends_a_run(self):
        # (request, expected limit, expected exit status, expected signal)
        tabla = [
            (shell("cat", b"hola\n"), None, 0, None),
            (shell("exit 3"), None, 3, None),
            (shell("kill -SEGV $$"), None, None, 11),
            (shell("sleep 30", tiempo=0.3), ejecucion.TIEMPO, None, None),
            (ejecucion.Peticion(["yes"], "/usr/bin/yes"), ejecucion.SALIDA, None, None),
        ]
        resultados = ejecucion.ejecutar([t[0] for t in tabla])
        for (peticion, limite, estado, senal), r in zip(tabla, resultados):
            with self.subTest(peticion.argv):
                self.assertEqual((r.limite, r.estado, r.senal), (limite, estado, senal))
        self.assertEqual(resultados[0].salida, b"hola\n")
        self.assertEqual(len(resultados[4].salida), ejecucion.LIMITE_SALIDA)

    def test_the_argument_vector_reaches_the_program_as_is(self):
        r = ejecucion.ejecutar_uno(ejecucion.Peticion(["printf", "%s|", "a;b", "$HOME", "*"], "/usr/bin/printf"))
        self.assertEqual(r.salida, b"a;b|$HOME|*|")

    def test_a_fresh_folder_removed_afterwards(self):
        a, b = ejecucion.ejecutar([shell("pwd; ls -A; touch f"), shell("pwd")])
        carpeta = a.salida.decode().splitlines()[0]
        self.assertEqual(a.salida.decode().splitlines()[1:], [])
        self.assertNotEqual(carpeta, b.salida.decode().strip())
        self.assertFalse(os.path.exists(carpeta))

    def test_nothing_it_started_outlives_it(self):
        r = ejecucion.ejecutar_uno(shell("sleep 30 & echo $!"))
        self.assertEqual(r.estado, 0)
        self.assertTrue(gone(int(r.salida)))
        r = ejecucion.ejecutar_uno(shell("sleep 30 & echo $!; sleep 30", tiempo=0.3))
        self.assertEqual(r.limite, ejecucion.TIEMPO)
        self.assertTrue(gone(int(r.salida)))

    def test_no_terminal_and_bounded_files_and_memory(self):
        tty, fichero, memoria = ejecucion.ejecutar([
            shell("exec 3</dev/tty && echo abierta"),
            shell(f"head -c {ejecucion.LIMITE_FICHERO + 1} /dev/zero > f; wc -c < f"),
            ejecucion.Peticion(["python3", "-c", f"bytearray({ejecucion.LIMITE_MEMORIA})"],
                               sys.executable),
        ])
        self.assertNotEqual(tty.estado, 0)
        self.assertEqual(int(fichero.salida), ejecucion.LIMITE_FICHERO)
        self.assertIn(b"MemoryError", memoria.errores)


if __name__ == "__main__":
    unittest.main(verbosity=2)

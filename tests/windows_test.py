# SPDX-License-Identifier: MIT
"""The Windows build of the demonstration program, run under Wine.

There "pause" is the real one, run by the command processor; a key piped to
standard input ends it. Environment: FILA_DEMO (the .exe), EMULADOR (Wine),
DADOS (the folder of expected outputs), WINEPREFIX (a scratch prefix).
"""

import os
import subprocess
import sys
import unittest

DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))
if __name__ == "__main__" and not (os.environ.get("EMULADOR") and os.environ.get("FILA_DEMO")):
    sys.exit("windows_test.py: set FILA_DEMO to the Windows fila_demo and EMULADOR to what runs it")


class Windows(unittest.TestCase):
    def test_transcricao_e_pause(self):
        with open(os.path.join(DADOS, "transcricao.txt"), "rb") as arquivo:
            esperado = arquivo.read().splitlines()
        ambiente = dict(os.environ, WINEDEBUG="-all")
        feito = subprocess.run([os.environ["EMULADOR"], os.environ["FILA_DEMO"]],
                               input=b"x", stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=ambiente, timeout=300)
        self.assertEqual(feito.returncode, 0)
        linhas = feito.stdout.replace(b"\r\n", b"\n").split(b"\n")
        self.assertEqual(linhas[:35], esperado)
        self.assertIn(b"Press any key", b"\n".join(linhas[35:]), "pause did not run")


if __name__ == "__main__":
    unittest.main()

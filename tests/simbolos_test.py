# SPDX-License-Identifier: MIT
"""The shared library exports the operations the header declares, and
nothing else, under its versioned SONAME.

Environment: BIBLIOTECA (the built .so), CABECALHO (the public header),
NM and READELF (the tools for the library's machine).
"""

import os
import re
import subprocess
import sys
import unittest

if __name__ == "__main__" and not (os.environ.get("BIBLIOTECA") and os.environ.get("CABECALHO")):
    sys.exit("simbolos_test.py: set BIBLIOTECA to the shared library and CABECALHO to its header")


def roda(*comando):
    return subprocess.run(comando, check=True, stdout=subprocess.PIPE, text=True).stdout


class Simbolos(unittest.TestCase):
    def test_exporta_so_as_operacoes_do_cabecalho(self):
        with open(os.environ["CABECALHO"]) as arquivo:
            declaradas = set(re.findall(r"^FILAPRIO_API\b[^(]*?\b(\w+)\(", arquivo.read(), re.M))
        self.assertIn("consultaPrioridade_FilaPrio", declaradas)
        saida = roda(os.environ.get("NM") or "nm", "-D", "--defined-only", "--format=posix",
                     os.environ["BIBLIOTECA"])
        exportados = {linha.split()[0] for linha in saida.splitlines() if linha.strip()}
        self.assertEqual(exportados, declaradas)

    def test_soname_leva_a_versao_maior(self):
        saida = roda(os.environ.get("READELF") or "readelf", "-d", os.environ["BIBLIOTECA"])
        self.assertRegex(saida, r"\(SONAME\)\s+Library soname: \[libFilaPrioridadeHeap\.so\.1\]")


if __name__ == "__main__":
    unittest.main()

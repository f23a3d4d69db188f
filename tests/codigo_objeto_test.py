# SPDX-License-Identifier: MIT
"""The queue's module, built as every build but the page's builds it
(without FILAPRIO_PASSOS), has the same object code as the same source
with every report taken out: under g++ and clang++, at -O2 and -O3, the
disassembly of each is the same, instruction bytes and relocations.

Environment: FONTE (src/FilaPrioridadeHeap.cpp), CABECALHOS (the folder of
its header), GXX and CLANGXX (the two compilers), OBJDUMP.
    python3 tests/codigo_objeto_test.py [-v]
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

if __name__ == "__main__" and not os.environ.get("FONTE"):
    sys.exit("codigo_objeto_test.py: set FONTE to src/FilaPrioridadeHeap.cpp, and CABECALHOS, GXX, "
             "CLANGXX and OBJDUMP")

# The module's report macros: the page's own build defines them, in a
# block of their own, and every other build defines them as nothing.
BLOCO_DOS_RELATOS = re.compile(r"^#ifdef FILAPRIO_PASSOS\n.*?^#endif\n", re.S | re.M)
RELATO = re.compile(r"\b(PASSO|PASSO_AQUI)\s*\(")
COMPARACAO = re.compile(r"\bCOMPARA\s*\(")


def fim_dos_parenteses(texto, abre):
    """Where the parenthesis opened at abre is closed, plus one."""
    nivel = 0
    for i in range(abre, len(texto)):
        nivel += {"(": 1, ")": -1}.get(texto[i], 0)
        if nivel == 0:
            return i + 1
    raise ValueError("unbalanced parentheses")


def sem_relatos(texto):
    """The source with every report taken out: the block that defines the
    macros, each report statement, with an if that guards nothing else, and
    each COMPARA around its comparison. Also how many reports it took out."""
    texto, blocos = BLOCO_DOS_RELATOS.subn("", texto)
    if blocos != 1:
        raise ValueError(f"{blocos} blocks of report macros, not one")
    relatos = 0
    while m := RELATO.search(texto):
        fim = fim_dos_parenteses(texto, m.end() - 1)
        fim = re.compile(r"\s*;").match(texto, fim).end()
        inicio = m.start()
        # An if whose only statement is the report goes with it.
        antes = texto[:inicio].rstrip()
        if antes.endswith(")"):
            nivel, i = 0, len(antes) - 1
            while True:
                nivel += {")": 1, "(": -1}.get(antes[i], 0)
                if nivel == 0:
                    break
                i -= 1
            guarda = re.search(r"\bif\s*$", antes[:i])
            if guarda:
                inicio = guarda.start()
        texto = texto[:inicio] + texto[fim:]
        relatos += 1
    while m := COMPARACAO.search(texto):
        fim = fim_dos_parenteses(texto, m.end() - 1)
        texto = texto[:m.start()] + texto[m.end() - 1:fim] + texto[fim:]
    return texto, relatos


def roda(*comando):
    return subprocess.run(comando, check=True, stdout=subprocess.PIPE, text=True).stdout


def codigo(compilador, otimizacao, fonte, pasta):
    """The disassembly of fonte's object, without the line naming its file."""
    objeto = os.path.join(pasta, os.path.basename(fonte) + f"{otimizacao}.o")
    # The copy is compiled elsewhere: the module's own private headers are beside the original.
    roda(compilador, "-std=c++17", otimizacao, "-I", os.environ["CABECALHOS"],
         "-iquote", os.path.dirname(os.environ["FONTE"]), "-c", fonte, "-o", objeto)
    desmontado = roda(os.environ.get("OBJDUMP") or "objdump", "-d", "-r", objeto)
    return [linha for linha in desmontado.splitlines() if objeto not in linha]


class CodigoObjeto(unittest.TestCase):
    def test_os_relatos_nao_deixam_codigo(self):
        with open(os.environ["FONTE"], encoding="utf-8") as f:
            original = f.read()
        limpo, relatos = sem_relatos(original)
        # Every report taken out, and nothing else that names them left.
        self.assertEqual(relatos, len(RELATO.findall(BLOCO_DOS_RELATOS.sub("", original))))
        self.assertGreater(relatos, 0)
        self.assertNotRegex(re.sub(r"//.*", "", limpo), r"PASSO|COMPARA|filaprio_passo|passos\.h")
        with tempfile.TemporaryDirectory() as pasta:
            # The same file name for both, in folders of their own.
            sem = os.path.join(pasta, "sem")
            os.mkdir(sem)
            limpa = os.path.join(sem, os.path.basename(os.environ["FONTE"]))
            with open(limpa, "w", encoding="utf-8") as f:
                f.write(limpo)
            for compilador in (os.environ["GXX"], os.environ["CLANGXX"]):
                for otimizacao in ("-O2", "-O3"):
                    with self.subTest(f"{os.path.basename(compilador)} {otimizacao}"):
                        com = codigo(compilador, otimizacao, os.environ["FONTE"], pasta)
                        self.assertGreater(len(com), 100)
                        self.assertEqual(com, codigo(compilador, otimizacao, limpa, sem))


class SemRelatos(unittest.TestCase):
    """How the reports are taken out, on a source of the module's shape."""

    def test_tira_os_relatos_e_deixa_o_resto(self):
        fonte = ("#include <x>\n#ifdef FILAPRIO_PASSOS\n#define PASSO(...) f(__VA_ARGS__)\n#else\n"
                 "#define PASSO(...) ((void)0)\n#endif\n"
                 "int g(int k, int p) {\n"
                 "    PASSO_AQUI(fp, 1, k, (k - 1) / 2, p, p);\n"
                 "    if (COMPARA((k - 1) / 2 > p)) {\n"
                 "        PASSO(fp, 3, k, p, g(1, 2), p);\n"
                 "        return 1;\n"
                 "    }\n"
                 "    if (k > 0)\n"
                 "        PASSO(fp, 3, k, (k - 1) / 2, p, p);\n"
                 "    return COMPARA(p >= (k)) && k;\n"
                 "}\n")
        limpo, relatos = sem_relatos(fonte)
        self.assertEqual(relatos, 3)
        self.assertEqual(re.sub(r"\s+", " ", limpo).strip(),
                         "#include <x> int g(int k, int p) { if (((k - 1) / 2 > p)) { return 1; } "
                         "return (p >= (k)) && k; }")


if __name__ == "__main__":
    unittest.main()

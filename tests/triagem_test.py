# SPDX-License-Identifier: MIT
"""Runs the waiting-room console as a person or a script would.

Environment: FILA_TRIAGEM (the program), FILA_TRIAGEM_REESCREVE (the same
built to rewrite its journal at once), DADOS (the folder of expected
outputs), EMULADOR (what runs a program built for another machine) and
WINDOWS (set for a Windows build: its output's CR LF is read as LF, and only
the scripts are run, as a file on standard input).
"""

import contextlib
import errno
import fcntl
import itertools
import os
import pty
import random
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import stat
import struct
import termios
import time
import unittest

TRIAGEM = os.environ.get("FILA_TRIAGEM", "")
if __name__ == "__main__" and not TRIAGEM:
    sys.exit("triagem_test.py: set FILA_TRIAGEM to the fila_triagem program to test")
DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))
EMULADOR = [os.environ["EMULADOR"]] if os.environ.get("EMULADOR") else []
WINDOWS = bool(os.environ.get("WINDOWS"))
SEM_MEMORIA = os.environ.get("FILA_TRIAGEM_SEM_MEMORIA", "")
# The console built to rewrite its journal as soon as it can.
REESCREVE = os.environ.get("FILA_TRIAGEM_REESCREVE", "")
# On Windows: a program that holds a file open, as another program may.
SEGURA = os.environ.get("SEGURA_ARQUIVO", "")


def strace_usavel():
    """strace, able to trace the console on this machine: not under an
    emulator, nor for Windows."""
    if WINDOWS or EMULADOR or not shutil.which("strace"):
        return False
    feito = subprocess.run(["strace", "-f", "-o", "/dev/null", "true"], capture_output=True,
                           check=False)
    return feito.returncode == 0


STRACE = strace_usavel()


def roda(args=(), entrada=b"", stdin=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
         **extra):
    comando = [*EMULADOR, TRIAGEM, *args]
    if not WINDOWS:
        return subprocess.run(comando, input=entrada if stdin is None else None, stdin=stdin,
                              stdout=stdout, stderr=stderr, timeout=120, **extra)
    # Wine's own helper processes inherit the program's streams and outlive
    # it: read through files, so that only the program itself is waited for.
    ambiente = dict(os.environ, WINEDEBUG="-all")
    with tempfile.TemporaryFile() as saida, tempfile.TemporaryFile() as erros:
        feito = subprocess.run(comando, input=entrada if stdin is None else None, stdin=stdin,
                               stdout=saida,
                               stderr=saida if stderr == subprocess.STDOUT else erros,
                               timeout=120, env=ambiente, **extra)
        saida.seek(0)
        erros.seek(0)
        feito.stdout = saida.read().replace(b"\r\n", b"\n")
        feito.stderr = erros.read().replace(b"\r\n", b"\n")
    return feito


USO = b"usage: fila_triagem [-d JOURNAL | --diario JOURNAL] [FILE]\n"


def recusa(numero, motivo):
    return f"fila_triagem: line {numero}: {motivo}\n"


def entrada(prio, nome):
    return f"Prio: {prio} \tNome: {nome}\n"


def lista(*entradas):
    return "".join(f"{i}) Prio: {p} \tNome: {n}\n" for i, (p, n) in enumerate(entradas))


def linhas_da_transcricao():
    with open(os.path.join(DADOS, "transcricao.txt"), encoding="utf-8") as arquivo:
        return arquivo.read().splitlines(keepends=True)


def transcricao_da_demonstracao():
    linhas = linhas_da_transcricao()
    return "".join(linhas[7:13]), "".join(linhas[14:21])


def insercoes_da_demonstracao():
    """The demonstration's six patients as console commands, from its own
    echo lines "i) prio name"."""
    return "".join("insere " + l.split(" ", 1)[1] for l in linhas_da_transcricao()[:6])


def tabela_de_comandos():
    """The console's command table, as fila_triagem --comandos prints it: a
    dict a row, keyed by the header's names."""
    feito = roda(["--comandos"])
    if feito.returncode != 0 or feito.stderr:
        sys.exit(f"triagem_test.py: fila_triagem --comandos failed: {feito.stderr!r}")
    cabecalho, *linhas = [l.split("\t") for l in feito.stdout.decode().splitlines()]
    if any(len(linha) != len(cabecalho) for linha in linhas):
        sys.exit("triagem_test.py: a row of fila_triagem --comandos has the wrong fields")
    return [dict(zip(cabecalho, linha)) for linha in linhas]


COMANDOS = tabela_de_comandos() if TRIAGEM else []
# What ajuda prints: each command's usage in a column of 24, and what it does.
AJUDA = "".join(f"{c['uso']:<24}{c['faz']}\n" for c in COMANDOS)

CEM = "".join(f"insere {i % 7} P{i}\n" for i in range(100))
NINGUEM = "no patient named 'Zé' is waiting"
LONGA = "line longer than 1024 bytes"

# (name, script, standard output, standard error, status)
ROTEIROS = [
    # Each command's normal case.
    ("insere_e_lista", "insere 5 Ana\ninsere 7 Bia\nlista\n", lista((7, "Bia"), (5, "Ana")), "", 0),
    ("nome_aparado_espacos_de_dentro_mantidos", "insere\t 3 \t Ana  Maria \t\nconsulta\n",
     entrada(3, "Ana  Maria"), "", 0),
    ("retira_pela_prioridade", "insere 2 A\ninsere 9 B\nretira\nretira\ntamanho\n",
     entrada(9, "B") + entrada(2, "A") + "0 of 100\n", "", 0),
    ("consulta_nao_retira", "insere 4 A\nconsulta\nconsulta\ntamanho\n",
     entrada(4, "A") * 2 + "1 of 100\n", "", 0),
    ("busca_o_de_maior_prioridade", "insere 4 Ana\ninsere 8 Ana\ninsere 6 Ana\nbusca Ana\n",
     entrada(8, "Ana"), "", 0),
    ("altera", "insere 1 A\ninsere 5 B\naltera 9 A\nconsulta\n", entrada(9, "A"), "", 0),
    ("remove", "insere 1 A\ninsere 5 B\nremove B\nlista\n", lista((1, "A")), "", 0),
    ("heap_e_lista_de_quatro_iguais", "insere 3 P\ninsere 3 Q\ninsere 3 R\ninsere 3 S\nheap\nlista\n",
     lista((3, "S"), (3, "R"), (3, "Q"), (3, "P")) + lista((3, "S"), (3, "P"), (3, "Q"), (3, "R")),
     "", 0),
    ("arvore", "insere 8 A\ninsere 6 B\ninsere 4 C\ninsere 1 D\narvore\n",
     "[0] 8 A\n├── [1] 6 B\n│   └── [3] 1 D\n└── [2] 4 C\n", "", 0),
    ("fila_vazia_nada_a_listar", "arvore\nheap\nlista\ntamanho\n", "0 of 100\n", "", 0),
    ("ajuda", "ajuda\n", AJUDA, "", 0),
    ("chamadas_sem_base", "chamadas\n", "",
     recusa(1, "calls are recorded only in a base (--base FILE)"), 1),
    ("sai_para_tudo", "insere 1 A\nsai\ninsere 2 B\nlista\n", "", "", 0),
    ("sai_depois_de_uma_recusa", "xyz\nsai\n", "", recusa(1, "unknown command 'xyz'; ajuda lists them"), 1),
    ("prioridades_nos_limites",
     "insere -2147483648 Min\ninsere +2147483647 Max\ninsere 0007 Sete\ninsere -0 Zero\nlista\n",
     lista((2147483647, "Max"), (7, "Sete"), (0, "Zero"), (-2147483648, "Min")), "", 0),
    ("nome_de_29_bytes_e_utf8", f"insere 1 {'x' * 29}\ninsere 2 José\nlista\n",
     lista((2, "José"), (1, "x" * 29)), "", 0),
    ("nomes_se_repetem", "insere 1 A\ninsere 1 A\ntamanho\n", "2 of 100\n", "", 0),
    ("cheia_com_cem", CEM + "tamanho\n", "100 of 100\n", "", 0),
    # Comments, blank lines, line ends: every line read counts.
    ("comentarios_e_brancos_contam", "# c\n\n   \t \n  # recuado\n#\ninsere 1 A\nxyz\n", "",
     recusa(7, "unknown command 'xyz'; ajuda lists them"), 1),
    ("cr_lf", "insere 1 A\r\ninsere 2 B\r\nlista\r\n", lista((2, "B"), (1, "A")), "", 0),
    ("ultima_linha_sem_fim", "insere 1 A\nlista", lista((1, "A")), "", 0),
    ("linha_de_cem_mil_bytes", "insere 1 A\n" + "x" * 100000 + "\nlista\n", lista((1, "A")),
     recusa(2, LONGA), 1),
    ("linha_de_1024_bytes", "#" + "x" * 1023 + "\n#" + "x" * 1023 + "\r\n", "", "", 0),
    ("linha_de_1025_bytes", "#" + "x" * 1024 + "\n", "", recusa(1, LONGA), 1),
    # A long line is long however it ends: its CR LF does not bring it back
    # under the limit, nor does a CR that falls on the limit's byte.
    ("linha_longa_com_cr_lf", "#" + "x" * 1100 + "\r\n", "", recusa(1, LONGA), 1),
    ("linha_de_1025_bytes_com_cr_lf", "#" + "x" * 1024 + "\r\n", "", recusa(1, LONGA), 1),
    # Each refusal, and that the queue is as it was after it.
    ("comando_desconhecido", "INSERE 1 A\ntamanho\n", "0 of 100\n",
     recusa(1, "unknown command 'INSERE'; ajuda lists them"), 1),
    ("comando_com_controle_citado", "fo\x1bo\n", "",
     recusa(1, "unknown command 'fo\\x1Bo'; ajuda lists them"), 1),
    ("sem_prioridade", "insere\ninsere  \t \naltera\n", "",
     recusa(1, "missing priority") + recusa(2, "missing priority") + recusa(3, "missing priority"), 1),
    *[(f"prioridade_{nome}", f"insere {texto} A\ntamanho\n", "0 of 100\n", recusa(1, motivo), 1)
      for nome, texto, motivo in [
          ("grande_demais", "9999999999", "priority '9999999999' is out of range (-2147483648 to 2147483647)"),
          ("acima_do_maximo", "2147483648", "priority '2147483648' is out of range (-2147483648 to 2147483647)"),
          ("abaixo_do_minimo", "-2147483649", "priority '-2147483649' is out of range (-2147483648 to 2147483647)"),
          ("com_letra", "5x", "priority '5x' is not a whole number"),
          ("so_sinal", "+", "priority '+' is not a whole number"),
          ("expoente", "1e3", "priority '1e3' is not a whole number"),
          ("vinte_digitos", "99999999999999999999", "priority '99999999999999999999' is out of range (-2147483648 to 2147483647)"),
          ("digitos_demais_e_letra", "99999999999999999999x", "priority '99999999999999999999x' is not a whole number"),
          # The limits with a digit added, signs and leading zeros.
          ("maximo_com_um_digito", "21474836470", "priority '21474836470' is out of range (-2147483648 to 2147483647)"),
          ("minimo_com_um_digito", "-21474836480", "priority '-21474836480' is out of range (-2147483648 to 2147483647)"),
          ("minimo_com_tres_digitos", "-2147483648999", "priority '-2147483648999' is out of range (-2147483648 to 2147483647)"),
          ("minimo_com_zeros_e_digito", "-00021474836481", "priority '-00021474836481' is out of range (-2147483648 to 2147483647)"),
          ("alem_do_minimo_com_zeros", "-0002147483649", "priority '-0002147483649' is out of range (-2147483648 to 2147483647)"),
          ("maximo_mais_um_com_sinal", "+2147483648", "priority '+2147483648' is out of range (-2147483648 to 2147483647)"),
      ]],
    ("altera_alem_do_minimo", "insere 1 Ana\naltera -2147483648999 Ana\nheap\n", lista((1, "Ana")),
     recusa(2, "priority '-2147483648999' is out of range (-2147483648 to 2147483647)"), 1),
    ("limites_com_zeros_e_sinais", "insere -0002147483648 Min\ninsere +0002147483647 Max\nlista\n",
     lista((2147483647, "Max"), (-2147483648, "Min")), "", 0),
    ("sem_nome", "insere 5\naltera 3 \t\nbusca\nremove  \n", "",
     "".join(recusa(n, "missing name") for n in (1, 2, 3, 4)), 1),
    ("nome_de_30_bytes_com_o_ultimo_caractere_de_dois", f"insere 1 {'x' * 28}é\ntamanho\n", "0 of 100\n",
     recusa(1, "name longer than 29 bytes"), 1),
    ("nome_de_30_bytes", f"insere 1 {'x' * 30}\nbusca {'x' * 30}\ntamanho\n", "0 of 100\n",
     recusa(1, "name longer than 29 bytes") + recusa(2, "name longer than 29 bytes"), 1),
    *[(f"nome_com_{nome}", f"insere 1 {texto}\ntamanho\n", "0 of 100\n",
       recusa(1, "name holds a control character"), 1)
      for nome, texto in [("tab", "Ana\tMaria"), ("cr", "Ana\rMaria"), ("del", "A\x7fB"),
                          ("byte_1", "\x01A")]],
    ("primeiro_problema_pela_esquerda",
     f"insere 5x {'y' * 40}\ninsere 5 \x01{'y' * 40}\ninsere 5 {'y' * 35}\x01\n", "",
     recusa(1, "priority '5x' is not a whole number") +
     recusa(2, "name holds a control character") + recusa(3, "name longer than 29 bytes"), 1),
    ("fila_cheia", CEM + "insere 9 Extra\ntamanho\nbusca Extra\n", "100 of 100\n",
     recusa(101, "the queue is full (100 patients)") + recusa(103, "no patient named 'Extra' is waiting"),
     1),
    ("fila_vazia", "retira\nconsulta\ninsere 1 A\nretira\nretira\n", entrada(1, "A"),
     recusa(1, "the queue is empty") + recusa(2, "the queue is empty") + recusa(5, "the queue is empty"),
     1),
    ("ninguem_com_o_nome", "insere 1 Ana\nbusca Zé\naltera 5 Zé\nremove Zé\nbusca ana\nlista\n",
     lista((1, "Ana")), recusa(2, NINGUEM) + recusa(3, NINGUEM) + recusa(4, NINGUEM) +
     recusa(5, "no patient named 'ana' is waiting"), 1),
    ("byte_nulo", "insere 1 A\x00B\n# coment\x00rio\ntamanho\n", "0 of 100\n",
     recusa(1, "line holds a NUL byte") + recusa(2, "line holds a NUL byte"), 1),
    ("palavras_a_mais", "lista x\ntamanho 3\nsai agora\ninsere 1 A\nconsulta\n", entrada(1, "A"),
     recusa(1, "'lista' takes no words after it: 'x'") +
     recusa(2, "'tamanho' takes no words after it: '3'") +
     recusa(3, "'sai' takes no words after it: 'agora'"), 1),
    ("cr_solto_mostrado", "tamanho \r\r\n", "", recusa(1, "'tamanho' takes no words after it: '\\x0D'"),
     1),
    ("ajuda_e_as_linhas_depois", "ajuda\ninsere 1 A\nconsulta\n", AJUDA + entrada(1, "A"), "", 0),
    # A quote or a backslash in a quoted word is escaped: the message reads one way.
    ("aspas_e_barra_escapadas", "insere 1 O'Brien\nbusca O'Brie\nremove A\\x01\nxy'z\n", "",
     recusa(2, "no patient named 'O\\'Brie' is waiting") +
     recusa(3, "no patient named 'A\\\\x01' is waiting") +
     recusa(4, "unknown command 'xy\\'z'; ajuda lists them"), 1),
    # C1 controls, as UTF-8 or as a lone byte, steer a terminal too; other
    # characters whose bytes fall in 80 to 9F, and Latin-1 letters, do not.
    *[(f"nome_com_c1_{nome}", f"insere 1 {texto}\ntamanho\n", "0 of 100\n",
       recusa(1, "name holds a control character"), 1)
      for nome, texto in [("nel", "A\u0085B"), ("csi_utf8", "A\u009b[2J"), ("csi_solto", "A\udc9b[2J"),
                          ("u0080", "\u0080"), ("u009f", "A\u009f"),
                          ("solto_apos_letra", "\u00e9\udc80")]],
    ("nomes_com_bytes_de_80_a_9f_que_nao_sao_controles",
     "insere 1 \u015b\u0100\u00a0\ninsere 2 Jos\udce9\ninsere 3 \U0001F600\nlista\n",
     lista((3, "\U0001F600"), (2, "Jos\udce9"), (1, "\u015b\u0100\u00a0")), "", 0),
    # The ends of each UTF-8 range, overlong and surrogate forms, and what is
    # past U+10FFFF: a sequence that is not well formed is read byte by byte,
    # and its bytes from 80 to 9F are C1 controls.
    *[(f"utf8_{nome}", f"insere 1 {texto}\ntamanho\n", "1 of 100\n", "", 0)
      for nome, texto in [("u07c0", "A\u07c0"), ("u0800", "\u0800"), ("ud7ff", "A\ud7ff"),
                          ("u10ffff", "A\U0010ffff"), ("bf_depois_de_c2", "\u00bf")]],
    *[(f"utf8_{nome}", f"insere 1 {texto}\ntamanho\n", "0 of 100\n",
       recusa(1, "name holds a control character"), 1)
      for nome, texto in [("longo_de_tres", "A\udce0\udc80\udc80"),
                          ("surrogate", "A\udced\udca0\udc80"),
                          ("longo_de_quatro", "A\udcf0\udc80\udc80\udc80"),
                          ("alem_de_10ffff", "A\udcf4\udc90\udc80\udc80"),
                          ("lider_f5", "A\udcf5\udc80\udc80\udc80"),
                          ("terceiro_byte_ascii", "\u00e9Z\udce2\udc82A"),
                          ("terceiro_byte_alto", "\u00e9Z\udce2\udc82\udcc0"),
                          ("9f_solto", "A\udc9f")]],
    ("nome_de_30_bytes_o_ultimo_controle", f"insere 1 {'x' * 29}\x01\ntamanho\n", "0 of 100\n",
     recusa(1, "name longer than 29 bytes"), 1),
    ("c1_citado_byte_a_byte", "fo\u009bo\nx\udc9by\n\udcc2\n", "",
     recusa(1, "unknown command 'fo\\xC2\\x9Bo'; ajuda lists them") +
     recusa(2, "unknown command 'x\\x9By'; ajuda lists them") +
     recusa(3, "unknown command '\udcc2'; ajuda lists them"), 1),
    ("recusas_nao_mudam_nada", "insere 1 A\ninsere 2 B\naltera x A\naltera 9 \x01\nremove Zé\nheap\n",
     lista((2, "B"), (1, "A")),
     recusa(3, "priority 'x' is not a whole number") + recusa(4, "name holds a control character") +
     recusa(5, NINGUEM), 1),
]

# Windows reads standard input in text mode, where CR CR LF is CR LF.
SO_FORA_DO_WINDOWS = {"cr_solto_mostrado"}


class Roteiros(unittest.TestCase):
    """A table of scripts on standard input: output, errors and status."""

    def test_roteiros(self):
        for nome, roteiro, saida, erros, estado in ROTEIROS:
            if WINDOWS and nome in SO_FORA_DO_WINDOWS:
                continue
            with self.subTest(nome):
                feito = roda(entrada=roteiro.encode(errors="surrogateescape"))
                self.assertEqual(feito.stdout.decode(errors="surrogateescape"), saida)
                self.assertEqual(feito.stderr.decode(errors="surrogateescape"), erros)
                self.assertEqual(feito.returncode, estado)

    def test_passos_da_demonstracao_dao_as_suas_listagens(self):
        primeira, segunda = transcricao_da_demonstracao()
        roteiro = insercoes_da_demonstracao() + "heap\ninsere 9 Teste\nheap\nretira\nheap\n"
        feito = roda(entrada=roteiro.encode())
        self.assertEqual(feito.stdout.decode(), primeira + segunda + entrada(9, "Teste") + primeira)
        self.assertEqual(feito.returncode, 0)

    def test_recusas_em_ordem_com_a_saida(self):
        """Standard output is flushed before each refusal: in one file they keep their order."""
        feito = roda(entrada=b"insere 1 A\nconsulta\nxyz\nconsulta\n", stderr=subprocess.STDOUT)
        self.assertEqual(feito.stdout.decode(), entrada(1, "A") +
                         recusa(3, "unknown command 'xyz'; ajuda lists them") + entrada(1, "A"))


@unittest.skipIf(WINDOWS, "POSIX command line, files and streams")
class Programa(unittest.TestCase):
    def test_tabela_de_comandos(self):
        """--comandos prints the table the help and the tests are made from:
        a row a command, which is its word's and no other's."""
        self.assertEqual(list(COMANDOS[0]), ["palavra", "uso", "argumentos", "muda", "listagem",
                                             "operacao", "faz", "mostra"])
        palavras = [c["palavra"] for c in COMANDOS]
        self.assertEqual(len(set(palavras)), len(palavras))
        linhas = {c["palavra"]: c for c in COMANDOS}
        # What each command takes, whether it is a change (the only kind a
        # journal holds) or a listing (written as it is made), and the
        # queue's operation it is built on.
        for palavra, argumentos, muda, listagem, operacao in (
                ("insere", "prioridade nome", "1", "0", "insere_FilaPrio"),
                ("retira", "", "1", "0", "retira_FilaPrio"),
                ("consulta", "", "0", "0", "consultaPosicao_FilaPrio"),
                ("busca", "nome", "0", "0", "consultaPaciente_FilaPrio"),
                ("altera", "prioridade nome", "1", "0", "alteraPrioridade_FilaPrio"),
                ("remove", "nome", "1", "0", "removePaciente_FilaPrio"),
                ("lista", "", "0", "1", "escreveEmOrdem_FilaPrio"),
                ("heap", "", "0", "1", "escreve_FilaPrio"),
                ("arvore", "", "0", "1", "consultaPosicao_FilaPrio"),
                ("tamanho", "", "0", "0", "tamanho_FilaPrio"),
                ("ajuda", "", "0", "0", ""),
                ("sai", "", "0", "0", "")):
            c = linhas[palavra]
            self.assertEqual((c["argumentos"], c["muda"], c["listagem"], c["operacao"]),
                             (argumentos, muda, listagem, operacao), palavra)
        for esperado in (
                {"palavra": "insere", "uso": "insere PRIORIDADE NOME", "argumentos": "prioridade nome",
                 "muda": "1", "listagem": "0", "operacao": "insere_FilaPrio", "faz": "adds a patient",
                 "mostra": ""},
                {"palavra": "busca", "uso": "busca NOME", "argumentos": "nome", "muda": "0",
                 "listagem": "0", "operacao": "consultaPaciente_FilaPrio",
                 "faz": "prints the patient's priority", "mostra": "the patient, the same way"},
                {"palavra": "lista", "uso": "lista", "argumentos": "", "muda": "0", "listagem": "1",
                 "operacao": "escreveEmOrdem_FilaPrio", "faz": "the calling order",
                 "mostra": "as `escreveEmOrdem_FilaPrio` writes it"},
                {"palavra": "sai", "uso": "sai", "argumentos": "", "muda": "0", "listagem": "0",
                 "operacao": "", "faz": "ends", "mostra": ""}):
            self.assertEqual(linhas[esperado["palavra"]], esperado)
        # Each operation named is one of the queue's.
        cabecalho = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "include",
                                 "FilaPrioridadeHeap.h")
        with open(cabecalho, encoding="utf-8") as arquivo:
            operacoes = set(re.findall(r"\b(\w+_FilaPrio)\(", arquivo.read()))
        for c in COMANDOS:
            if c["operacao"]:
                self.assertIn(c["operacao"], operacoes, c["palavra"])
        with open("/dev/full", "wb") as cheio:
            feito = roda(["--comandos"], stdout=cheio)
        self.assertEqual((feito.returncode, feito.stderr.decode()),
                         (1, f"fila_triagem: cannot write the output: {os.strerror(errno.ENOSPC)}\n"))

    def test_cada_comando_no_roteiro_de_todos(self):
        """The script run under valgrind holds every command."""
        with open(os.path.join(DADOS, "cada_comando.txt"), encoding="utf-8") as arquivo:
            usadas = {linha.split()[0] for linha in arquivo if linha.strip()}
        for c in COMANDOS:
            self.assertIn(c["palavra"], usadas)

    def test_ajuda_na_saida(self):
        for opcao in ("-h", "--help"):
            feito = roda([opcao])
            self.assertEqual(feito.returncode, 0)
            self.assertTrue(feito.stdout.startswith(USO))
            self.assertEqual(feito.stderr, b"")

    def test_ajuda_numa_saida_cheia(self):
        with open("/dev/full", "wb") as cheio:
            feito = roda(["--help"], stdout=cheio)
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stderr.decode(),
                         f"fila_triagem: cannot write the output: {os.strerror(errno.ENOSPC)}\n")

    def test_traco_traco_termina_as_opcoes(self):
        with tempfile.TemporaryDirectory() as pasta:
            for nome in ("-x", "--help", "--comandos"):
                with open(os.path.join(pasta, nome), "wb") as arquivo:
                    arquivo.write(b"insere 3 A\nconsulta\n")
                feito = roda(["--", nome], cwd=pasta)
                self.assertEqual((feito.stdout, feito.stderr, feito.returncode),
                                 (entrada(3, "A").encode(), b"", 0), nome)

    @unittest.skipUnless(SEM_MEMORIA, "no build of the console without memory")
    def test_fila_que_nao_se_cria(self):
        feito = subprocess.run([*EMULADOR, SEM_MEMORIA], input=b"tamanho\n", capture_output=True,
                               timeout=120)
        self.assertEqual((feito.stdout, feito.returncode), (b"", 1))
        self.assertEqual(feito.stderr.decode(),
                         f"fila_triagem: cannot create the queue: {os.strerror(errno.ENOMEM)}\n")

    def test_linha_de_comando_errada(self):
        for args, motivo in ((["-x"], b"unknown option '-x'"), (["a", "b"], b"one FILE at most"),
                             (["-d"], b"-d needs a JOURNAL"),
                             (["--diario"], b"--diario needs a JOURNAL"),
                             (["-d", "a", "--diario", "b"], b"one JOURNAL at most")):
            feito = roda(args)
            self.assertEqual(feito.returncode, 2)
            self.assertEqual(feito.stdout, b"")
            primeira, resto = feito.stderr.split(b"\n", 1)
            self.assertEqual(primeira, b"fila_triagem: " + motivo)
            self.assertTrue(resto.startswith(USO))

    def test_arquivo_e_traco(self):
        with tempfile.NamedTemporaryFile("wb", suffix=".txt") as arquivo:
            arquivo.write(b"insere 3 A\nconsulta\n")
            arquivo.flush()
            for args, entrada_padrao in (([arquivo.name], b""), (["-"], b"insere 3 A\nconsulta\n"),
                                         (["--", arquivo.name], b"")):
                feito = roda(args, entrada=entrada_padrao)
                self.assertEqual((feito.stdout, feito.stderr, feito.returncode),
                                 (entrada(3, "A").encode(), b"", 0))

    def test_entrada_que_nao_se_le(self):
        with tempfile.TemporaryDirectory() as pasta:
            ausente = os.path.join(pasta, "nada")
            for caminho, verbo, motivo in ((ausente, "open", errno.ENOENT),
                                           (pasta, "read", errno.EISDIR)):
                feito = roda([caminho])
                self.assertEqual(feito.returncode, 2)
                self.assertEqual(feito.stderr.decode(),
                                 f"fila_triagem: cannot {verbo} '{caminho}': {os.strerror(motivo)}\n")

    def test_saida_que_nao_se_escreve(self):
        """One line on standard error, at the first write that fails, and status 1."""
        casos = [
            ("full, at a listing", b"insere 1 A\nlista\nlista\n", "/dev/full", errno.ENOSPC),
            ("full, stopping at its first error", b"tamanho\ntamanho\n", "/dev/full", errno.ENOSPC),
            ("closed", b"tamanho\n", None, errno.EBADF),
        ]
        for nome, entrada, arquivo, motivo in casos:
            with self.subTest(nome):
                if arquivo:
                    with open(arquivo, "wb") as cheio:
                        feito = roda(entrada=entrada, stdout=cheio)
                else:
                    feito = roda(entrada=entrada, stdout=None, preexec_fn=lambda: os.close(1))
                self.assertEqual(feito.returncode, 1)
                self.assertEqual(feito.stderr.decode(),
                                 f"fila_triagem: cannot write the output: {os.strerror(motivo)}\n")

    def test_pipe_fechado_termina_por_sigpipe(self):
        leitura, escrita = os.pipe()
        os.close(leitura)
        try:
            feito = roda(entrada=b"insere 1 A\n" + b"lista\n" * 1000, stdout=escrita,
                         restore_signals=True)
        finally:
            os.close(escrita)
        self.assertEqual(feito.returncode, -signal.SIGPIPE)


def diario(mensagem):
    return f"fila_triagem: journal 'diario'{mensagem}\n"


def repostas(mudancas, esperam, ultima):
    mudou = "change" if mudancas == 1 else "changes"
    paciente = "patient" if esperam == 1 else "patients"
    return diario(f": {mudancas} {mudou} replayed, {esperam} {paciente} waiting; the last: {ultima}")


def danificado(numero, motivo):
    return diario(f": line {numero}: {motivo}; damaged, or not a journal: left as it is")


BASE = b"insere 5 Ana\ninsere 3 Bia\n"
# 81 changes for one patient: rewritten as soon as it is opened.
LONGO = b"insere 1 Ana\n" + b"altera 2 Ana\naltera 1 Ana\n" * 40
ALTERA = b"altera 9 Bia\n"

# (name, journal, status, standard error, journal afterwards); standard
# input asks for the heap, and adds a patient unless the journal is refused.
DIARIOS_RUINS = [
    *[(f"ultima_linha_cortada_em_{n}", BASE + ALTERA[:n], 0,
       diario(f": line 3 has no line end, as a crash leaves it: its {n} bytes were cut off") +
       repostas(2, 2, "'insere 3 Bia'"), BASE) for n in range(1, len(ALTERA))],
    ("so_uma_linha_cortada", b"ins", 0,
     diario(": line 1 has no line end, as a crash leaves it: its 3 bytes were cut off"), b""),
    ("recusada_no_meio", b"insere 5 Ana\nxyz\ninsere 3 Bia\n", 2,
     danificado(2, "unknown command 'xyz'; ajuda lists them"), None),
    ("retira_na_fila_vazia", b"insere 5 Ana\nretira\nretira\n", 2,
     danificado(3, "the queue is empty"), None),
    ("ninguem_com_o_nome", BASE + b"remove Caio\n", 2,
     danificado(3, "no patient named 'Caio' is waiting"), None),
    ("fila_cheia", b"".join(b"insere 1 P%d\n" % i for i in range(101)), 2,
     danificado(101, "the queue is full (100 patients)"), None),
    ("byte_nulo", b"insere 5 A\x00na\n", 2, danificado(1, "line holds a NUL byte"), None),
    # A last line without its end is a torn write, whatever it holds: the
    # zeros some file systems leave after a power cut, a NUL, a long line.
    ("byte_nulo_na_ultima_sem_fim", BASE + b"insere 1 \x00", 0,
     diario(": line 3 has no line end, as a crash leaves it: its 10 bytes were cut off") +
     repostas(2, 2, "'insere 3 Bia'"), BASE),
    ("cauda_de_zeros", b"insere 1 A\n" + b"\x00" * 8, 0,
     diario(": line 2 has no line end, as a crash leaves it: its 8 bytes were cut off") +
     repostas(1, 1, "'insere 1 A'"), b"insere 1 A\n"),
    ("linha_longa", BASE + b"insere 1 " + b"x" * 1100 + b"\n", 2,
     danificado(3, "line longer than 1024 bytes"), None),
    ("linha_longa_sem_fim", BASE + b"x" * 1100, 0,
     diario(": line 3 has no line end, as a crash leaves it: its 1100 bytes were cut off") +
     repostas(2, 2, "'insere 3 Bia'"), BASE),
    ("zeros_numa_linha_completa", BASE + b"\x00\x00\n", 2, danificado(3, "line holds a NUL byte"),
     None),
    # A crash between the sync of the change that emptied the queue and the
    # emptying of the journal.
    ("fila_vazia_no_fim", b"insere 1 A\nretira\n", 0,
     repostas(2, 0, "'retira', which called 'A' (priority 1)"), b""),
    ("chamado_so_na_ultima", b"insere 1 A\nretira\ninsere 2 B\n", 0,
     repostas(3, 1, "'insere 2 B'"), b"insere 1 A\nretira\ninsere 2 B\n"),
    ("marca_de_ordem_de_bytes", b"\xef\xbb\xbf" + BASE, 2,
     danificado(1, "unknown command '\\xEF\\xBB\\xBFinsere'; ajuda lists them"), None),
    *[(f"nao_muda_{nome}", BASE + linha, 2, danificado(3, "not a change to the queue"), None)
      for nome, linha in (("lista", b"lista\n"), ("sai", b"sai\ninsere 1 C\n"),
                          ("linha_em_branco", b"\n"), ("comentario", b"# coment\n"))],
]


def no_sistema(caminho):
    """A path of this machine as the console's messages quote it: under
    Wine, on the drive that stands for the root, each backslash escaped."""
    return "Z:" + caminho.replace("/", "\\\\") if WINDOWS else caminho


def prefixo_de_sobra(nome):
    """How a rewrite's new files beside the journal nome begin: a hash of the
    name (FNV-1a, 64 bits), so that another journal's are told apart."""
    marca = 14695981039346656037
    for byte in nome.encode():
        marca = ((marca ^ byte) * 1099511628211) % 2 ** 64
    return f"fila_triagem.{marca:016x}."


class ComDiario(unittest.TestCase):
    """A fresh folder for each test, with the journal's path in it."""

    def da_lista_de_acesso(self):
        """Writes LONGO as the journal and gives it the access control list
        user::rw- user:2102:rw- group::--- mask::rw- other::---, as the
        system keeps it: a version, then (tag, permissions, id) each; skips
        where the file system has none. Returns the list."""
        nenhum = 0xFFFFFFFF
        lista_ = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *e) for e in (
            (0x01, 6, nenhum), (0x02, 6, 2102), (0x04, 0, nenhum), (0x10, 6, nenhum),
            (0x20, 0, nenhum)))
        self.escreve(LONGO)
        try:
            os.setxattr(self.caminho, "system.posix_acl_access", lista_)
        except OSError as erro:
            self.skipTest(f"no access control lists here: {erro.strerror}")
        return lista_

    def setUp(self):
        self.pasta = os.path.realpath(tempfile.mkdtemp())
        self.caminho = os.path.join(self.pasta, "diario")

    def tearDown(self):
        shutil.rmtree(self.pasta)

    def escreve(self, conteudo):
        with open(self.caminho, "wb") as arquivo:
            arquivo.write(conteudo)

    def conteudo(self):
        with open(self.caminho, "rb") as arquivo:
            return arquivo.read()

    @staticmethod
    def termina(processo, entrada_=b""):
        """Gives the console started by abre the rest of its input and waits
        for it to end: its output and errors. They are read once it ended,
        not to their end, which Wine's helper processes may hold."""
        processo.stdin.write(entrada_)
        processo.stdin.close()
        processo.wait(timeout=120)
        lidos = []
        for fluxo in (processo.stdout, processo.stderr):
            if fluxo is None:
                lidos.append(None)
                continue
            with fluxo:
                os.set_blocking(fluxo.fileno(), False)
                lidos.append((fluxo.read() or b"").replace(b"\r\n", b"\n"))
        return lidos

    def reescrita_sobre_outro(self, antes=()):
        """A console whose output is blocked, its change kept and its
        rewrite due once the output drains; meanwhile the journal is renamed
        and a second console makes a new one, or it is removed. Run with
        antes before the console's command."""
        # Rewritten past 4 lines per patient plus 64: once more.
        historia = b"insere 1 Ana\n" + b"altera 2 Ana\naltera 1 Ana\n" * 33 + b"altera 2 Ana\n"
        guardado = historia + b"altera 3 Ana\n"
        antigo = os.path.join(self.pasta, "antigo")
        # Far more output than a pipe holds.
        vezes = 3000
        ajudas = AJUDA.encode() * vezes
        segundo = b"insere 7 Bia\ninsere 8 Caio\n"
        # (name, the journal a second console makes and keeps, if any)
        casos = [("outro_console", segundo), ("so_renomeado", None)]
        for nome, depois in casos:
            with self.subTest(nome):
                for caminho in (self.caminho, antigo):
                    if os.path.exists(caminho):
                        os.remove(caminho)
                self.escreve(historia)
                leitura, escrita = os.pipe()
                processo = subprocess.Popen(
                    [*antes, *EMULADOR, TRIAGEM, "-d", "diario"], cwd=self.pasta,
                    stdin=subprocess.PIPE, stdout=escrita, stderr=subprocess.PIPE,
                    env=dict(SOB_STRACE, WINEDEBUG="-all"))
                os.close(escrita)
                try:
                    # Far more output than a pipe holds: the console waits
                    # to print it, its change kept, its rewrite not yet made.
                    processo.stdin.write(b"altera 3 Ana\n" + b"ajuda\n" * vezes)
                    processo.stdin.flush()
                    # Output comes once the change is kept, and the name checked.
                    self.assertTrue(select.select([leitura], [], [], 120)[0], "no output")
                    self.assertEqual(self.conteudo(), guardado)
                    os.rename(self.caminho, antigo)
                    if depois is not None:
                        feito = roda(["-d", "diario"], depois, cwd=self.pasta)
                        self.assertEqual((feito.stderr, feito.returncode), (b"", 0))
                    # All of it, or what comes before the console stops.
                    lido = b""
                    while len(lido.replace(b"\r\n", b"\n")) < len(ajudas):
                        if select.select([leitura], [], [], 0.1)[0]:
                            parte = os.read(leitura, 1 << 16)
                            if not parte:
                                break
                            lido += parte
                        elif processo.poll() is not None:
                            break
                    _, erros = self.termina(processo)
                finally:
                    if processo.poll() is None:
                        processo.kill()
                        processo.wait()
                    os.close(leitura)
                self.assertEqual(processo.returncode, 1)
                self.assertEqual(erros.decode().splitlines()[-1], diario(
                    ": cannot rewrite it shorter: it was removed or replaced; the file under "
                    "that name is left as it is").rstrip("\n"))
                with open(antigo, "rb") as arquivo:
                    self.assertEqual(arquivo.read(), guardado)
                if depois is None:
                    self.assertFalse(os.path.exists(self.caminho))
                else:
                    self.assertEqual(self.conteudo(), depois)
                self.assertEqual(sorted(os.listdir(self.pasta)),
                                 ["antigo"] + ([] if depois is None else ["diario"]))



class Diario(ComDiario):
    """The journal on disk: what it keeps, how it comes back, what it refuses."""

    def roda(self, entrada=b"", args=(), **extra):
        return roda(["-d", "diario", *args], entrada=entrada, cwd=self.pasta, **extra)

    def abre(self, stderr=subprocess.PIPE, **extra):
        """A console on the journal that runs on, reading its input from a pipe."""
        return subprocess.Popen([*EMULADOR, TRIAGEM, "-d", "diario"], cwd=self.pasta,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                **extra)

    def test_sobras_removidas_na_partida(self):
        """A start that holds the lock removes the new files this journal's
        rewrites left, and only those; a start refused leaves them."""
        meu, outro = prefixo_de_sobra("diario"), prefixo_de_sobra("outro")
        sobras = [meu + "a1b2c3", meu + "ZZZZZZ"]
        alheios = [outro + "a1b2c3", meu + "a1b2c3d", "diario.novo", "fila_triagem.a1b2c3"]
        self.escreve(BASE)
        for nome in sobras + alheios:
            with open(os.path.join(self.pasta, nome), "wb") as arquivo:
                arquivo.write(BASE)
        primeiro = self.abre(env=dict(os.environ, WINEDEBUG="-all"))
        try:
            primeiro.stdin.write(b"tamanho\n")
            primeiro.stdin.flush()
            self.assertEqual(primeiro.stdout.readline().replace(b"\r\n", b"\n"), b"2 of 100\n")
            self.assertEqual(sorted(os.listdir(self.pasta)), sorted(["diario"] + alheios))
            for nome in sobras:
                with open(os.path.join(self.pasta, nome), "wb") as arquivo:
                    arquivo.write(BASE)
            feito = self.roda(b"tamanho\n")
            self.assertEqual(feito.returncode, 2)
            self.assertEqual(sorted(os.listdir(self.pasta)),
                             sorted(["diario"] + sobras + alheios))
        finally:
            self.assertEqual(self.termina(primeiro)[0], b"")
            self.assertEqual(primeiro.returncode, 0)

    def test_sobras_pelo_que_guardam(self):
        """A start removes a file under this journal's new-file name only
        when it holds nothing the journal does not: what a rewrite began to
        write, or a journal a rewrite replaced, whose queue the journal's
        first lines rebuild. Any other is kept under a name that says so,
        with one line saying where."""
        depois = b"altera 4 Bia\n"
        # (name, the journal, the leftover, whether it is removed)
        casos = [
            ("vazia", BASE, b"", True),
            ("comeco_do_novo", BASE, b"insere 5 Ana\n", True),
            ("novo_cortado_no_meio", BASE, b"insere 5 Ana\ninsere 3 B", True),
            ("novo_inteiro", BASE, BASE, True),
            ("antigo_com_historia", BASE, b"insere 5 Ana\nretira\ninsere 5 Ana\ninsere 3 Bia\n",
             True),
            ("antigo_e_mudancas_depois", BASE + depois,
             b"insere 5 Ana\ninsere 1 Bia\naltera 3 Bia\n", True),
            ("outra_fila", BASE, b"insere 5 Ana\naltera 3 Ana\n", False),
            ("uma_mudanca_a_mais", BASE, BASE + b"insere 1 Caio\n", False),
            ("mudancas_que_o_diario_nao_tem", BASE, BASE + depois, False),
            ("danificada", BASE, b"xyz\n", False),
            # Its torn last line was never acknowledged.
            ("antigo_cortado", BASE, b"insere 5 Ana\nretira\ninsere 5 Ana\ninsere 3 Bia\nins",
             True),
            ("antigo_com_uma_linha_a_mais_cortada",
             BASE, b"insere 5 Ana\nretira\ninsere 5 Ana\ninsere 3 Bia\ninsere 1 Caio\nins",
             False),
            # A new file written whole, beside a journal not yet rewritten.
            ("novo_inteiro_de_um_diario_longo", b"insere 5 Ana\ninsere 9 Bia\naltera 3 Bia\n",
             BASE, True),
            # Emptied at the start, the journal holds no patient.
            ("diario_esvaziado", b"insere 1 Ana\nretira\n", b"insere 1 Ana\n", False),
        ]
        sobra = prefixo_de_sobra("diario") + "a1b2c3"
        guardada = sobra + ".not-in-journal"
        for nome, diario_, conteudo, removida in casos:
            with self.subTest(nome):
                for arquivo in os.listdir(self.pasta):
                    os.remove(os.path.join(self.pasta, arquivo))
                self.escreve(diario_)
                with open(os.path.join(self.pasta, sobra), "wb") as arquivo:
                    arquivo.write(conteudo)
                feito = self.roda(b"tamanho\n")
                # The journal is itself a script of its queue.
                tamanho = roda(entrada=diario_ + b"tamanho\n").stdout.splitlines(True)[-1]
                self.assertEqual((feito.stdout, feito.returncode), (tamanho, 0))
                linhas = feito.stderr.decode().splitlines()[1:]
                if removida:
                    self.assertEqual(linhas, [])
                    self.assertEqual(os.listdir(self.pasta), ["diario"])
                    continue
                self.assertEqual(linhas, [diario(
                    f": '{no_sistema(os.path.join(self.pasta, sobra))}' may hold changes the "
                    f"journal does not: kept as '{no_sistema(os.path.join(self.pasta, guardada))}'"
                ).rstrip("\n")])
                self.assertEqual(sorted(os.listdir(self.pasta)), sorted(["diario", guardada]))
                with open(os.path.join(self.pasta, guardada), "rb") as arquivo:
                    self.assertEqual(arquivo.read(), conteudo)
                # Kept, never over another file kept before.
                with open(os.path.join(self.pasta, sobra), "wb") as arquivo:
                    arquivo.write(conteudo)
                feito = self.roda(b"")
                self.assertIn(f"kept as '{no_sistema(os.path.join(self.pasta, guardada))}.2'",
                              feito.stderr.decode())
                self.assertEqual(sorted(os.listdir(self.pasta)),
                                 sorted(["diario", guardada, guardada + ".2"]))

    def test_diario_com_dois_nomes(self):
        """A journal with a second name (a hard link) is refused at start: a
        console there would keep a queue of its own. One linked while the
        console runs is not rewritten, so both names stay on one file, and
        a console on the other finds it in use."""
        outro = os.path.join(self.pasta, "outro")
        self.escreve(BASE)
        os.link(self.caminho, outro)
        feito = self.roda(b"insere 1 Caio\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        self.assertEqual(feito.stderr.decode(), diario(
            ": its file has another name (a hard link), where another console would keep a "
            "queue of its own: left as it is"))
        self.assertEqual(self.conteudo(), BASE)
        os.remove(outro)
        primeiro = self.abre()
        try:
            primeiro.stdin.write(b"tamanho\n")
            primeiro.stdin.flush()
            self.assertEqual(primeiro.stdout.readline().replace(b"\r\n", b"\n"), b"2 of 100\n")
            os.link(self.caminho, outro)
            # Past 4 lines per patient plus 64: a rewrite is due.
            primeiro.stdin.write(b"altera 4 Bia\naltera 3 Bia\n" * 40 + b"tamanho\n")
            primeiro.stdin.flush()
            self.assertEqual(primeiro.stdout.readline().replace(b"\r\n", b"\n"), b"2 of 100\n")
            self.assertTrue(os.path.samefile(self.caminho, outro))
            segundo = roda(["-d", "outro"], b"tamanho\n", cwd=self.pasta)
            self.assertEqual((segundo.stdout, segundo.returncode), (b"", 2))
            self.assertEqual(segundo.stderr.decode(),
                             "fila_triagem: journal 'outro' is in use by another console\n")
        finally:
            _, erros = self.termina(primeiro)
        self.assertEqual(primeiro.returncode, 0)
        self.assertEqual(erros.decode().splitlines()[-1], diario(
            ": cannot rewrite it shorter: its file has another name (a hard link); it is kept "
            "as it is").rstrip("\n"))
        self.assertTrue(os.path.samefile(self.caminho, outro))

    @unittest.skipIf(WINDOWS, "POSIX access control lists")
    def test_reescrita_guarda_a_lista_de_acesso(self):
        """The journal's access control list comes through its rewrite as
        it was; a journal with none gets none from its folder's default."""
        lista_ = self.da_lista_de_acesso()
        antes = stat.S_IMODE(os.stat(self.caminho).st_mode)
        feito = self.roda(b"tamanho\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        self.assertEqual(self.conteudo(), b"insere 1 Ana\n")
        self.assertEqual(os.getxattr(self.caminho, "system.posix_acl_access"), lista_)
        self.assertEqual(stat.S_IMODE(os.stat(self.caminho).st_mode), antes)
        # A folder whose default list would give a new file other access.
        os.setxattr(self.pasta, "system.posix_acl_default", lista_)
        self.escreve(LONGO)
        os.removexattr(self.caminho, "system.posix_acl_access")
        os.chmod(self.caminho, 0o600)
        feito = self.roda(b"tamanho\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        self.assertEqual(self.conteudo(), b"insere 1 Ana\n")
        self.assertNotIn("system.posix_acl_access", os.listxattr(self.caminho))
        self.assertEqual(stat.S_IMODE(os.stat(self.caminho).st_mode), 0o600)
        # A journal with a list of its own, in that folder: its own stays.
        outra = lista_.replace(struct.pack("<HHI", 0x02, 6, 2102), struct.pack("<HHI", 0x02, 4, 2103))
        os.setxattr(self.pasta, "system.posix_acl_default", outra)
        self.escreve(LONGO)
        os.setxattr(self.caminho, "system.posix_acl_access", lista_)
        feito = self.roda(b"tamanho\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        self.assertEqual(self.conteudo(), b"insere 1 Ana\n")
        self.assertEqual(os.getxattr(self.caminho, "system.posix_acl_access"), lista_)

    @unittest.skipIf(WINDOWS, "a path of 260 characters at most")
    def test_nome_longo_reescrito(self):
        """The new file's name is short whatever the journal's: one whose
        name takes 250 of the 255 bytes a name may have is rewritten."""
        nome = "d" * 250
        with open(os.path.join(self.pasta, nome), "wb") as arquivo:
            arquivo.write(LONGO)
        feito = roda(["-d", nome], b"tamanho\n", cwd=self.pasta)
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        with open(os.path.join(self.pasta, nome), "rb") as arquivo:
            self.assertEqual(arquivo.read(), b"insere 1 Ana\n")
        self.assertEqual(os.listdir(self.pasta), [nome])

    @unittest.skipUnless(not WINDOWS and os.geteuid() == 0, "root, to run as other users")
    def test_reescrita_guarda_dono_e_grupo(self):
        """A journal shared by a group stays the group's when another member
        rewrites it; the owner stays too where permitted. When the group
        cannot be given, it is not rewritten, and is kept as it is."""
        os.chmod(self.pasta, 0o777)
        # The build folder may be closed to other users: they run a copy.
        copia = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, copia)
        os.chmod(copia, 0o755)
        programa = shutil.copy(TRIAGEM, copia)
        # (name, the console's user, group and other groups, the journal's
        # mode, rewritten, the journal's owner and group after)
        casos = [
            ("privilegiado", (0, 0, []), 0o660, True, (2001, 3000)),
            ("membro_do_grupo", (2002, 2002, [3000]), 0o660, True, (2002, 3000)),
            ("fora_do_grupo", (2002, 2002, []), 0o666, False, (2001, 3000)),
        ]
        for nome, (usuario, grupo, grupos), modo, reescrito, depois in casos:
            with self.subTest(nome):
                self.escreve(LONGO)
                os.chown(self.caminho, 2001, 3000)
                os.chmod(self.caminho, modo)

                def como_outro():
                    os.setgroups(grupos)
                    os.setgid(grupo)
                    os.setuid(usuario)

                feito = subprocess.run([*EMULADOR, programa, "-d", "diario"], input=b"tamanho\n",
                                       cwd=self.pasta, capture_output=True, timeout=120,
                                       preexec_fn=como_outro)
                if feito.returncode == 127 and b"shared librar" in feito.stderr:
                    self.skipTest("the program's libraries are closed to other users")
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
                recusa_ = "" if reescrito else diario(
                    ": cannot rewrite it shorter: a new file cannot be given its group; it is "
                    "kept as it is")
                self.assertEqual(feito.stderr.decode(), repostas(81, 1, "'altera 1 Ana'") + recusa_)
                self.assertEqual(self.conteudo(), b"insere 1 Ana\n" if reescrito else LONGO)
                estado = os.stat(self.caminho)
                self.assertEqual((estado.st_uid, estado.st_gid, stat.S_IMODE(estado.st_mode)),
                                 (*depois, modo))
                self.assertEqual(os.listdir(self.pasta), ["diario"])

    def test_reescrita_nunca_toma_o_arquivo_de_outro(self):
        """The journal renamed while the console waits to print, and another
        console's journal put in its place: the rewrite that comes next
        replaces nothing and stops the console, both journals kept."""
        self.reescrita_sobre_outro()

    def test_guarda_cada_mudanca_na_forma_de_um_roteiro(self):
        roteiro = ("insere +007  Ana  Maria \ninsere 3\tBia\nconsulta\nlista\nheap\narvore\n"
                   "tamanho\nbusca Bia\naltera 3 Bia\naltera 9 Bia\nxyz\ninsere 1 Caio\n"
                   "remove Caio\nremove Zé\nretira\ninsere 5x D\n")
        feito = self.roda(roteiro.encode())
        self.assertEqual(feito.returncode, 1)
        mudancas = (b"insere 7 Ana  Maria\ninsere 3 Bia\naltera 9 Bia\ninsere 1 Caio\n"
                    b"remove Caio\nretira\n")
        self.assertEqual(self.conteudo(), mudancas)
        # A journal is a script: run as one, it gives the same queue.
        self.assertEqual(roda(entrada=mudancas + b"heap\n").stdout,
                         entrada(9, "Bia").encode() + lista((7, "Ana  Maria")).encode())
        feito = self.roda(b"heap\n")
        self.assertEqual((feito.stdout.decode(), feito.returncode), (lista((7, "Ana  Maria")), 0))
        self.assertEqual(feito.stderr.decode(),
                         repostas(6, 1, "'retira', which called 'Bia' (priority 9)"))
        self.assertEqual(self.conteudo(), mudancas)

    def test_fila_vazia_esvazia_o_diario(self):
        feito = self.roda(b"insere 1 A\ninsere 2 B\nretira\nretira\n")
        self.assertEqual((feito.stderr, feito.returncode), (b"", 0))
        self.assertEqual(self.conteudo(), b"")
        self.roda(b"insere 3 C\n")
        self.assertEqual(self.conteudo(), b"insere 3 C\n")
        feito = self.roda(b"remove C\ntamanho\n")
        self.assertEqual(feito.stdout, b"0 of 100\n")
        self.assertEqual(self.conteudo(), b"")
        feito = self.roda(b"tamanho\n")
        self.assertEqual((feito.stdout, feito.stderr, feito.returncode), (b"0 of 100\n", b"", 0))

    def test_diarios_ruins(self):
        for nome, conteudo, estado, erros, depois in DIARIOS_RUINS:
            with self.subTest(nome):
                self.escreve(conteudo)
                feito = self.roda(b"heap\ninsere 1 Zoe\n")
                self.assertEqual(feito.stderr.decode(errors="replace"), erros)
                self.assertEqual(feito.returncode, estado)
                self.assertEqual(self.conteudo(), conteudo if depois is None else
                                 depois + b"insere 1 Zoe\n")
                if depois is not None:
                    # The heap the journal left gives, its retira's results aside.
                    heap = roda(entrada=depois + b"heap\n").stdout.splitlines(keepends=True)
                    self.assertEqual(feito.stdout,
                                     b"".join(l for l in heap if re.match(rb"\d+\) ", l)))
                else:
                    self.assertEqual(feito.stdout, b"")

    def test_segundo_console_no_mesmo_diario(self):
        """Refused while a first console runs: also when that one rewrote
        the journal as it started, so that the lock went to the new file."""
        # (name, journal before, first console's input, journal while it runs)
        casos = [("novo", None, b"insere 1 A\ntamanho\n", b"insere 1 A\n"),
                 ("reescrito", LONGO, b"tamanho\n", b"insere 1 Ana\n")]
        for nome, antes, primeira, depois in casos:
            with self.subTest(nome):
                if os.path.exists(self.caminho):
                    os.remove(self.caminho)
                if antes is not None:
                    self.escreve(antes)
                primeiro = self.abre(stderr=subprocess.DEVNULL)
                try:
                    primeiro.stdin.write(primeira)
                    primeiro.stdin.flush()
                    self.assertEqual(primeiro.stdout.readline().replace(b"\r\n", b"\n"),
                                     b"1 of 100\n")
                    feito = self.roda(b"insere 2 B\n")
                    self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
                    self.assertEqual(feito.stderr.decode(),
                                     "fila_triagem: journal 'diario' is in use by another console\n")
                    self.assertEqual(self.conteudo(), depois)
                finally:
                    primeiro.stdin.close()
                    self.assertEqual(primeiro.wait(timeout=60), 0)
                    primeiro.stdout.close()
                feito = self.roda(b"tamanho\n")
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))

    @unittest.skipUnless(WINDOWS and SEGURA, "Windows sharing modes")
    def test_reescrita_que_outro_programa_impede(self):
        """Another program holds the journal open: the rename fails, the
        console takes its journal back, locked, and goes on with it whole."""
        self.escreve(LONGO)
        segura = subprocess.Popen([*EMULADOR, SEGURA, self.caminho], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            self.assertEqual(segura.stdout.readline().strip(), b"pronto")
            primeiro = self.abre()
            try:
                primeiro.stdin.write(b"tamanho\n")
                primeiro.stdin.flush()
                self.assertEqual(primeiro.stdout.readline().strip(), b"1 of 100")
                feito = self.roda(b"insere 2 B\n")
                self.assertEqual((feito.returncode, feito.stderr.decode()),
                                 (2, "fila_triagem: journal 'diario' is in use by another "
                                  "console\n"))
                saida, erros = primeiro.communicate(b"insere 3 C\ntamanho\n", timeout=60)
            finally:
                if primeiro.poll() is None:
                    primeiro.kill()
                    primeiro.wait()
        finally:
            segura.communicate(b"", timeout=60)
        self.assertEqual((saida.replace(b"\r\n", b"\n"), primeiro.returncode), (b"2 of 100\n", 0))
        self.assertIn("fila_triagem: journal 'diario': cannot rewrite it shorter: "
                      f"{os.strerror(errno.EACCES)}; it is kept as it is",
                      erros.decode(errors="replace"))
        self.assertEqual(self.conteudo(), LONGO + b"insere 3 C\n")
        self.assertEqual(sorted(os.listdir(self.pasta)), ["diario"])

    def test_uma_pasta_nao_e_diario(self):
        os.mkdir(self.caminho)
        feito = self.roda(b"insere 1 A\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        # Windows opens no folder as a file.
        motivo = os.strerror(errno.EACCES if WINDOWS else errno.EISDIR)
        self.assertEqual(feito.stderr.decode(),
                         f"fila_triagem: cannot open the journal 'diario': {motivo}\n")

    def test_entrada_que_nao_se_le(self):
        """Standard input that cannot be read, a folder: the console stops
        at once, its journal as it was."""
        self.escreve(BASE)
        pasta = os.open(self.pasta, os.O_RDONLY)
        try:
            feito = self.roda(stdin=pasta)
        finally:
            os.close(pasta)
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        ultima = feito.stderr.decode().splitlines()[-1]
        self.assertTrue(ultima.startswith("fila_triagem: cannot read standard input: "), ultima)
        if not WINDOWS:
            self.assertEqual(ultima, "fila_triagem: cannot read standard input: " +
                             os.strerror(errno.EISDIR))
        self.assertEqual(self.conteudo(), BASE)

    def test_um_dispositivo_nao_e_diario(self):
        dispositivo = "NUL" if WINDOWS else "/dev/full"
        feito = roda(["-d", dispositivo], entrada=b"insere 1 A\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        self.assertEqual(feito.stderr.decode(), f"fila_triagem: cannot open the journal "
                         f"'{dispositivo}': not a regular file\n")

    def test_novo_diario_so_do_dono(self):
        if WINDOWS:
            # No mode but read-only there: the new journal is not made so.
            feito = self.roda(b"insere 1 A\n")
            self.assertEqual(feito.returncode, 0)
            self.assertTrue(os.stat(self.caminho).st_mode & stat.S_IWUSR)
            return
        for mascara in (0, 0o22, 0o77, 0o277):
            with self.subTest(mascara=oct(mascara)):
                feito = self.roda(b"insere 1 A\n", preexec_fn=lambda: os.umask(mascara))
                self.assertEqual(feito.returncode, 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.caminho).st_mode), 0o600)
                os.remove(self.caminho)
        # One that exists keeps the mode its owner gave it.
        self.escreve(b"")
        os.chmod(self.caminho, 0o640)
        self.roda(b"insere 1 A\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.caminho).st_mode), 0o640)

    def roda_limitado(self, entrada_, limite, disposicao):
        """The console under a file size limit, SIGXFSZ at disposicao."""
        def limita():
            signal.signal(signal.SIGXFSZ, disposicao)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limite, limite))

        if not WINDOWS:
            return self.roda(entrada_, preexec_fn=limita)
        # The limit would cut the files that roda reads the output through:
        # read by pipes instead, without waiting for their end, which Wine's
        # helper processes hold.
        feito = self.abre(preexec_fn=limita, env=dict(os.environ, WINEDEBUG="-all"))
        feito.stdin.write(entrada_)
        feito.stdin.close()
        feito.wait(timeout=120)
        for fluxo in ("stdout", "stderr"):
            with getattr(feito, fluxo) as lido:
                os.set_blocking(lido.fileno(), False)
                setattr(feito, fluxo, (lido.read() or b"").replace(b"\r\n", b"\n"))
        return feito

    def test_disco_cheio_recusa_para_e_corta(self):
        """A file size limit fails the write half-way, or before its first
        byte, as a full disk does; a rewrite's new file the same way. With
        SIGXFSZ at its default the system would kill the console and leave a
        torn line: it is ignored, and the write refused the same way."""
        nao_guardada = repostas(2, 2, "'insere 3 Bia'") + recusa(
            1, "cannot keep the change in the journal 'diario': {}")
        # (name, SIGXFSZ, journal, limit, input, output, status, errors with
        # {} for the reason)
        casos = [
            ("ignorado", signal.SIG_IGN, BASE, len(BASE) + 2, b"retira\nconsulta\n", b"", 1,
             nao_guardada),
            ("padrao", signal.SIG_DFL, BASE, len(BASE) + 2, b"retira\nconsulta\n", b"", 1,
             nao_guardada),
            ("nenhum_byte", signal.SIG_IGN, BASE, len(BASE), b"retira\nconsulta\n", b"", 1,
             nao_guardada),
            ("diario_vazio", signal.SIG_IGN, b"", 0, b"insere 1 A\n", b"", 1,
             recusa(1, "cannot keep the change in the journal 'diario': {}")),
            ("reescrita", signal.SIG_IGN, LONGO, 5, b"tamanho\n", b"1 of 100\n", 0,
             repostas(81, 1, "'altera 1 Ana'") +
             diario(": cannot rewrite it shorter: {}; it is kept as it is")),
        ]
        for nome, disposicao, antes, limite, entrada_, saida, estado, erros in casos:
            # Windows has no SIGXFSZ: Wine would be killed by it.
            if WINDOWS and disposicao == signal.SIG_DFL:
                continue
            with self.subTest(nome):
                self.escreve(antes)
                feito = self.roda_limitado(entrada_, limite, disposicao)
                self.assertEqual((feito.stdout, feito.returncode), (saida, estado))
                if WINDOWS:
                    # Wine says something else than a full disk would.
                    self.assertRegex(feito.stderr.decode(), "^" + re.escape(erros).replace(
                        re.escape("{}"), "[^,:;\n]+") + "$")
                else:
                    self.assertEqual(feito.stderr.decode(), erros.format(os.strerror(errno.EFBIG)))
                self.assertEqual(self.conteudo(), antes)
                self.assertEqual(sorted(os.listdir(self.pasta)), ["diario"])

    @unittest.skipIf(WINDOWS, "POSIX resource limits")
    def test_lote_que_falha_e_recusado_inteiro(self):
        """Lines waiting together are kept by one write and one sync: when
        that fails, no result of theirs is printed and the journal is cut
        back to where the batch started."""
        self.escreve(BASE)

        def limite():
            resource.setrlimit(resource.RLIMIT_FSIZE, (len(BASE) + 20, len(BASE) + 20))

        feito = self.roda(b"retira\ninsere 1 Caio\nconsulta\nretira\n", preexec_fn=limite)
        self.assertEqual((feito.stdout, feito.returncode), (b"", 1))
        self.assertEqual(feito.stderr.decode(), repostas(2, 2, "'insere 3 Bia'") +
                         "fila_triagem: lines 1 to 4: cannot keep the changes in the journal "
                         f"'diario': {os.strerror(errno.EFBIG)}\n")
        self.assertEqual(self.conteudo(), BASE)

    @unittest.skipIf(WINDOWS, "POSIX signals")
    def test_morto_a_qualquer_momento(self):
        """SIGKILL at moments drawn at random among those seen from outside,
        the script piped in whole: what comes back is what was acknowledged
        plus a prefix of the batch in flight; and so with a console that
        rewrites its journal as soon as it can."""
        for programa in (TRIAGEM, REESCREVE):
            if not programa:
                continue
            with self.subTest(programa=os.path.basename(programa)):
                self.morto_a_qualquer_momento(programa)
                os.remove(self.caminho)

    def morto_a_qualquer_momento(self, programa):
        sorte = random.Random(16)
        nomes = ["Ana", "Bia", "Caio", "Davi"]
        prioridades = [-2147483648, 2147483647, 0, 1, 1, 2, 3]

        def mudanca():
            verbo = sorte.choices(["insere", "retira", "altera", "remove"], [6, 2, 2, 1])[0]
            if verbo == "retira":
                return verbo
            if verbo == "remove":
                return f"remove {sorte.choice(nomes)}"
            return f"{verbo} {sorte.choice(prioridades)} {sorte.choice(nomes)}"

        def roda_com(entrada, diario="diario"):
            return subprocess.run([*EMULADOR, programa, "-d", diario], input=entrada,
                                  cwd=self.pasta, capture_output=True, timeout=120)

        copia = os.path.join(self.pasta, "copia")

        def heaps_depois(mudancas):
            """The heap after each number of the changes, from the journal as it was."""
            roteiro = "heap\ntamanho\n" + "".join(f"{m}\nheap\ntamanho\n" for m in mudancas)
            saida = roda_com(roteiro.encode(), "copia").stdout.decode()
            return [[l for l in b.splitlines() if re.match(r"\d+\) ", l)]
                    for b in re.split(r"\d+ of 100\n", saida)[:-1]]

        def assinatura():
            """What changes when the journal is written to or replaced."""
            estado = os.stat(self.caminho)
            return estado.st_ino, estado.st_size

        for rodada in range(40):
            if os.path.exists(self.caminho):
                shutil.copyfile(self.caminho, copia)
            elif os.path.exists(copia):
                os.remove(copia)
            mudancas = [mudanca() for _ in range(1000)]
            processo = subprocess.Popen([*EMULADOR, programa, "-d", "diario"], cwd=self.pasta,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
            saida = processo.stdout.fileno()
            # Started and replayed once it answers.
            processo.stdin.write(b"tamanho\n")
            processo.stdin.flush()
            processo.stdout.readline()
            # Each change is followed by tamanho: its answer says the change
            # was acknowledged. The changes go in pieces, each sent once the
            # one before is answered, so that the console reads several
            # blocks, each a batch of its own.
            pedacos, resto = [], list(mudancas)
            while resto:
                n = min(sorte.randint(1, 60), len(resto))
                pedacos.append(("".join(f"{m}\ntamanho\n" for m in resto[:n]).encode(), n))
                resto = resto[n:]
            # The kill is aimed at a moment seen from here: a number of
            # answers read, then the next piece sent, and on every other
            # round the journal's next write or replacement after it. Its
            # input still open, the console waits for more once it has
            # answered every change.
            alvo = sorte.randint(1, len(mudancas))
            # Answers counted over all that was read: a read may end in the
            # middle of one.
            lido = bytearray()
            feitas = enviadas = 0
            for texto, n in pedacos:
                processo.stdin.write(texto)
                processo.stdin.flush()
                enviadas += n
                if feitas >= alvo:
                    break
                while feitas < min(alvo, enviadas):
                    bloco = os.read(saida, 65536)
                    if not bloco:
                        break
                    lido += bloco
                    feitas = lido.count(b" of 100\n")
            if rodada % 2:
                antes = assinatura()
                while assinatura() == antes and feitas < enviadas:
                    if select.select([saida], [], [], 0.01)[0]:
                        bloco = os.read(saida, 65536)
                        if not bloco:
                            break
                        lido += bloco
                        feitas = lido.count(b" of 100\n")
            processo.kill()
            lido += processo.stdout.read()
            feitas = lido.count(b" of 100\n")
            processo.wait()
            processo.stdin.close()
            processo.stdout.close()

            feito = roda_com(b"heap\n")
            self.assertEqual(feito.returncode, 0, feito.stderr)
            agora = feito.stdout.decode().splitlines()
            heaps = heaps_depois(mudancas)
            self.assertEqual(len(heaps), len(mudancas) + 1)
            self.assertTrue(agora in heaps[feitas:],
                            f"round {rodada}: the queue after a restart is none of those that "
                            f"follow the {feitas} changes acknowledged")

    def test_removido_ou_renomeado_enquanto_roda(self):
        """A change kept in a file that the journal's name no longer names
        would not come back: it is refused as not kept, and the console
        stops. Windows keeps an open file from being removed or renamed,
        but under Wine a program of the host can."""
        antigo = os.path.join(self.pasta, "antigo")
        casos = [
            ("removido", lambda: os.remove(self.caminho), None),
            ("renomeado", lambda: os.rename(self.caminho, antigo), antigo),
            ("trocado", lambda: (os.rename(self.caminho, antigo), self.escreve(b"insere 9 Zoe\n")),
             antigo),
        ]
        for nome, faz, onde in casos:
            with self.subTest(nome):
                for caminho in (self.caminho, antigo):
                    if os.path.exists(caminho):
                        os.remove(caminho)
                processo = self.abre(env=dict(os.environ, WINEDEBUG="-all"))
                processo.stdin.write(b"insere 1 A\ntamanho\n")
                processo.stdin.flush()
                self.assertEqual(processo.stdout.readline().replace(b"\r\n", b"\n"),
                                 b"1 of 100\n")
                faz()
                saida, erros = self.termina(processo, b"insere 2 B\ntamanho\n")
                self.assertEqual((saida, processo.returncode), (b"", 1))
                self.assertEqual(erros.decode(), recusa(
                    3, "cannot keep the change in the journal 'diario': it was removed or replaced"))
                if onde is not None:
                    with open(onde, "rb") as arquivo:
                        self.assertEqual(arquivo.read(), b"insere 1 A\n")
                if nome == "trocado":
                    self.assertEqual(self.conteudo(), b"insere 9 Zoe\n")
                else:
                    self.assertFalse(os.path.exists(self.caminho))

    @unittest.skipIf(WINDOWS, "POSIX files")
    def test_o_mesmo_arquivo_que_a_entrada_ou_a_saida(self):
        """The console would read back its own lines, or write into its
        journal: it refuses at once, the file as it was."""
        def abre(modo):
            return lambda: open(self.caminho, modo)

        # (name, arguments, standard input, output, errors, the stream named)
        casos = [
            ("como_arquivo", ["-d", "diario", "diario"], None, None, None, "the input"),
            ("na_entrada", ["-d", "diario"], abre("rb"), None, None, "the input"),
            ("dev_stdin", ["-d", "/dev/stdin"], abre("rb"), None, None, "the input"),
            ("na_saida", ["-d", "diario"], None, abre("ab"), None, "standard output"),
            ("nos_erros", ["-d", "diario"], None, None, abre("ab"), "standard error"),
        ]
        for nome, args, entrada_, saida, erros, fluxo in casos:
            with self.subTest(nome):
                self.escreve(BASE)
                abertos = [f() if f else None for f in (entrada_, saida, erros)]
                try:
                    feito = subprocess.run(
                        [*EMULADOR, TRIAGEM, *args], cwd=self.pasta, timeout=60,
                        input=None if abertos[0] else b"retira\n", stdin=abertos[0],
                        stdout=abertos[1] or subprocess.PIPE, stderr=abertos[2] or subprocess.PIPE)
                finally:
                    for f in abertos:
                        if f:
                            f.close()
                mensagem = (f"fila_triagem: journal '{args[1]}' is the same file as {fluxo}: "
                            "left as it is\n").encode()
                self.assertEqual(feito.returncode, 2)
                if abertos[2]:
                    self.assertEqual(self.conteudo(), BASE + mensagem)
                else:
                    self.assertEqual(feito.stderr, mensagem)
                    self.assertEqual(self.conteudo(), BASE)

    @unittest.skipIf(WINDOWS, "POSIX files")
    def test_nada_tocado_quando_a_partida_e_recusada(self):
        """Refused before it starts, the console leaves the journal as it
        was, or leaves none."""
        pendente = os.path.join(self.pasta, "alvo")
        # (name, journal's content or None, arguments, status, standard error's start)
        casos = [
            ("entrada_pasta_diario_novo", None, ["-d", "diario", self.pasta], 2,
             f"fila_triagem: cannot read '{self.pasta}': {os.strerror(errno.EISDIR)}\n"),
            ("entrada_pasta_cauda_rasgada", BASE + b"ins", ["-d", "diario", self.pasta], 2,
             f"fila_triagem: cannot read '{self.pasta}': {os.strerror(errno.EISDIR)}\n"),
            ("traco", None, ["-d", "-"], 2, "fila_triagem: standard input cannot be a JOURNAL "
             "(./- names a file '-')\nusage:"),
            ("link_pendente", "link", ["-d", "diario"], 2,
             "fila_triagem: cannot open the journal 'diario': a symbolic link to a missing file\n"),
            ("pasta_que_falta", None, ["-d", "nada/diario"], 2,
             "fila_triagem: cannot open the journal 'nada/diario': "
             f"{os.strerror(errno.ENOENT)}\n"),
        ]
        for nome, conteudo, args, estado, erros in casos:
            with self.subTest(nome):
                if os.path.lexists(self.caminho):
                    os.remove(self.caminho)
                if conteudo == "link":
                    os.symlink(pendente, self.caminho)
                elif conteudo is not None:
                    self.escreve(conteudo)
                feito = roda(args, entrada=b"insere 1 A\n", cwd=self.pasta)
                self.assertEqual((feito.stdout, feito.returncode), (b"", estado))
                self.assertTrue(feito.stderr.decode().startswith(erros), feito.stderr)
                self.assertEqual(sorted(os.listdir(self.pasta)),
                                 [] if conteudo is None else ["diario"])
                if conteudo == "link":
                    self.assertEqual(os.readlink(self.caminho), pendente)
                elif conteudo is not None:
                    self.assertEqual(self.conteudo(), conteudo)

    @unittest.skipIf(WINDOWS, "POSIX processes")
    def test_dois_consoles_criam_o_mesmo_diario(self):
        """Two consoles started at once on a missing journal: one runs, the
        other says the journal is in use."""
        for _ in range(40):
            if os.path.exists(self.caminho):
                os.remove(self.caminho)
            processos = [self.abre() for _ in range(2)]
            # The loser ends at once; the winner waits for its input.
            perdedor = None
            while perdedor is None:
                perdedor = next((p for p in processos if p.poll() is not None), None)
                time.sleep(0.001)
            vencedor = processos[1 - processos.index(perdedor)]
            _, erros = perdedor.communicate(timeout=60)
            self.assertEqual((erros.decode(), perdedor.returncode),
                             ("fila_triagem: journal 'diario' is in use by another console\n", 2))
            saida, erros = vencedor.communicate(b"insere 1 A\ntamanho\n", timeout=60)
            self.assertEqual((saida, erros, vencedor.returncode), (b"1 of 100\n", b"", 0))
            self.assertEqual(self.conteudo(), b"insere 1 A\n")

    def test_reescrito_quando_cresce(self):
        """A journal many times longer than its queue is rewritten, at start
        and as it grows, as one insere per waiting patient, in the order that
        rebuilds the same array; the heap is the same before and after."""
        historia = b"insere 2 Ana\ninsere 2 Bia\ninsere 2 Caio\n" + b"altera 1 Ana\naltera 2 Ana\n" * 40
        self.escreve(historia)
        antes = roda(entrada=historia + b"heap\n").stdout
        feito = self.roda(b"heap\n")
        self.assertEqual((feito.stdout, feito.returncode), (antes, 0))
        self.assertEqual(feito.stderr.decode(), repostas(83, 3, "'altera 2 Ana'"))
        reescrito = self.conteudo()
        self.assertEqual(reescrito.count(b"\n"), 3)
        self.assertEqual(roda(entrada=reescrito + b"heap\n").stdout, antes)
        self.assertEqual(sorted(os.listdir(self.pasta)), ["diario"])
        if not WINDOWS:
            self.assertEqual(stat.S_IMODE(os.stat(self.caminho).st_mode), 0o644 & ~self.mascara())
        # Grown again past four lines per patient and the allowance of 64.
        mais = b"altera 1 Bia\naltera 2 Bia\n" * 40
        depois = roda(entrada=historia + mais + b"heap\n").stdout
        feito = self.roda(mais + b"heap\n")
        self.assertEqual((feito.stdout, feito.returncode), (depois, 0))
        self.assertLessEqual(self.conteudo().count(b"\n"), 4 * 3 + 64)
        self.assertEqual(roda(entrada=self.conteudo() + b"heap\n").stdout, depois)
        # The rewritten file is appended to as the journal was: emptied, it
        # starts again at its first byte. The listing ends the batch that
        # empties the queue.
        self.escreve(historia)
        feito = self.roda(b"retira\nretira\nretira\nheap\ninsere 1 Zoe\n")
        self.assertEqual(feito.returncode, 0)
        self.assertEqual(self.conteudo(), b"insere 1 Zoe\n")

    def test_regra_da_reescrita(self):
        """Rewritten past four lines per patient plus 64, not at that."""
        for linhas, reescrito in ((4 + 64, False), (4 + 65, True)):
            with self.subTest(linhas=linhas):
                historia = b"insere 1 Ana\n"
                historia += b"".join(b"altera %d Ana\n" % (2 + i % 2) for i in range(linhas - 2))
                historia += b"altera 1 Ana\n"
                self.escreve(historia)
                feito = self.roda(b"tamanho\n")
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
                self.assertEqual(self.conteudo(), b"insere 1 Ana\n" if reescrito else historia)

    def test_cada_resposta_sem_esperar(self):
        """A program that waits for each answer gets it before the console
        reads on, whatever it sent before."""
        processo = self.abre(stderr=subprocess.DEVNULL)
        try:
            for linhas, resposta in ((b"insere 1 Alexandrina Souza\ntamanho\n", b"1 of 100\n"),
                                     (b"tamanho\n", b"1 of 100\n"), (b"retira\n",
                                     entrada(1, "Alexandrina Souza").encode())):
                os.write(processo.stdin.fileno(), linhas)
                prontos = select.select([processo.stdout], [], [], 120)[0]
                self.assertTrue(prontos, f"no answer to {linhas!r}")
                self.assertEqual(processo.stdout.readline().replace(b"\r\n", b"\n"), resposta)
        finally:
            processo.kill()
            processo.wait()
            processo.stdin.close()
            processo.stdout.close()

    @unittest.skipIf(WINDOWS, "POSIX devices")
    def test_saida_cheia_num_lote(self):
        """A batch whose output cannot be written stops at its first error,
        with one line saying so and the system's reason: no refusal held
        after it is printed. Its changes were kept before."""
        # (name, input, the journal after)
        casos = [
            ("consultas", b"insere 1 A\n" + b"consulta\n" * 500, b"insere 1 A\n"),
            # A write that fails half-way through the held output, a refusal
            # held after it.
            ("ajudas_e_uma_recusa", b"insere 1 A\n" + b"ajuda\n" * 40 + b"insere 2 B\nxyz\n",
             b"insere 1 A\ninsere 2 B\n"),
        ]
        for nome, entrada_, depois in casos:
            with self.subTest(nome):
                if os.path.exists(self.caminho):
                    os.remove(self.caminho)
                with open("/dev/full", "wb") as cheio:
                    feito = self.roda(entrada_, stdout=cheio)
                self.assertEqual(feito.returncode, 1)
                self.assertEqual(feito.stderr.decode(), "fila_triagem: cannot write the output: "
                                 f"{os.strerror(errno.ENOSPC)}\n")
                self.assertEqual(self.conteudo(), depois)

    def test_lote_guarda_a_ordem_das_recusas(self):
        """Held and printed together, results and refusals keep their order
        when both streams go to one file."""
        feito = self.roda(b"insere 1 A\nconsulta\nxyz\nconsulta\n", stderr=subprocess.STDOUT)
        self.assertEqual(feito.stdout.decode(), entrada(1, "A") +
                         recusa(3, "unknown command 'xyz'; ajuda lists them") + entrada(1, "A"))

    def mascara(self):
        atual = os.umask(0)
        os.umask(atual)
        return atual

    @unittest.skipIf(WINDOWS, "POSIX files")
    def test_reescrita_guarda_o_link(self):
        """A journal reached through a symbolic link is rewritten where the
        link leads, and the link stays."""
        alvo = os.path.join(self.pasta, "alvo")
        with open(alvo, "wb") as arquivo:
            arquivo.write(LONGO)
        os.symlink("alvo", self.caminho)
        feito = self.roda(b"heap\n")
        self.assertEqual((feito.stdout, feito.returncode), (lista((1, "Ana")).encode(), 0))
        self.assertEqual(os.readlink(self.caminho), "alvo")
        self.assertEqual(self.conteudo(), b"insere 1 Ana\n")
        self.assertEqual(sorted(os.listdir(self.pasta)), ["alvo", "diario"])


# LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
SOB_STRACE = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def chamadas(rastro, pasta):
    """The journal's calls in an strace -y log: (call, file) for each call on
    a file of pasta, the file as diario, novo (a rewrite's new file) or
    pasta, and the failure injected, if any."""
    vistas = []
    for linha in rastro.splitlines():
        m = re.match(r"\d+ +(\w+)\((.*)\) += (-?\d+)", linha)
        # A 32-bit x86 build changes owners through fchown32.
        chamada = "fchown" if m and m[1] == "fchown32" else m and m[1]
        if not m or chamada not in ("write", "fsync", "ftruncate", "rename", "renameat2", "flock",
                                    "fchown", "fchmod", "close", "unlink"):
            continue
        argumentos = re.sub(r"AT_FDCWD<[^>]*>", "", m[2])
        arquivos = re.findall(r"<([^>]*)>", argumentos) or re.findall(r'"([^"]*)"', argumentos)
        for arquivo in arquivos[:1]:
            if arquivo == pasta:
                vistas.append((chamada, "pasta"))
            elif os.path.dirname(arquivo) == pasta:
                nome = os.path.basename(arquivo)
                vistas.append((chamada, "novo" if nome.startswith("fila_triagem.") else nome))
    return vistas


@unittest.skipUnless(STRACE, "strace cannot trace the console here")
class Sistema(ComDiario):
    """The journal's system calls, seen and made to fail by strace: the
    order of write, fsync, ftruncate and rename, and a retry after EINTR."""

    def rastreia(self, entrada, opcoes=(), args=()):
        rastro = os.path.join(self.pasta, "..", os.path.basename(self.pasta) + ".rastro")
        try:
            feito = subprocess.run(
                ["strace", "-f", "-y", "-o", rastro, *opcoes, TRIAGEM, "-d", self.caminho, *args],
                input=entrada, capture_output=True, timeout=120, env=SOB_STRACE)
            with open(rastro) as arquivo:
                self.rastro = arquivo.read()
            return feito, chamadas(self.rastro, self.pasta)
        finally:
            if os.path.exists(rastro):
                os.remove(rastro)

    def blocos_lidos(self, origem):
        """The reads of the last trace that gave bytes of origem: 0 for
        standard input, or a file's path."""
        alvo = r"0<[^>]*>" if origem == 0 else r"\d+<" + re.escape(origem) + ">"
        return len(re.findall(rf"^\d+ +read\({alvo}, .* = [1-9]\d*$", self.rastro, re.M))

    def test_ordem_das_chamadas(self):
        """Each sync where the promises need it, every descriptor closed, and
        a rewrite locked before it takes the journal's name."""
        fim = [("close", "diario")]
        # Locked, replayed (cut, when it must be), and then this journal's
        # leftovers looked for in its folder.
        sobras = [("close", "pasta")]
        tranca = [("flock", "diario"), *sobras]
        # (name, journal before: its bytes, None for none or "fifo", input, status, calls)
        casos = [
            ("novo", None, b"insere 1 A\n", 0,
             [("fchmod", "diario"), ("fsync", "diario"), ("fsync", "pasta"), ("close", "pasta"),
              *tranca, ("write", "diario"), ("fsync", "diario")] + fim),
            ("um_lote", BASE, b"insere 1 A\nretira\ntamanho\n", 0,
             [*tranca, ("write", "diario"), ("fsync", "diario")] + fim),
            ("esvaziado", BASE, b"retira\nretira\n", 0,
             [*tranca, ("write", "diario"), ("fsync", "diario"),
              ("ftruncate", "diario"), ("fsync", "diario")] + fim),
            ("esvaziado_na_partida", b"insere 1 A\nretira\n", b"", 0,
             [("flock", "diario"), ("ftruncate", "diario"), ("fsync", "diario"), *sobras] + fim),
            ("cauda_cortada", BASE + b"ins", b"", 0,
             [("flock", "diario"), ("ftruncate", "diario"), ("fsync", "diario"), *sobras] + fim),
            # Exchanged with the journal, the new file's name then holds the
            # old journal, which is removed.
            ("reescrito", LONGO, b"", 0,
             [*tranca, ("fchown", "novo"), ("fchmod", "novo"), ("write", "novo"),
              ("fsync", "novo"), ("flock", "novo"), ("renameat2", "novo"), ("unlink", "novo"),
              ("close", "novo"), ("fsync", "pasta"), ("close", "pasta")] + fim),
            ("fifo", "fifo", b"", 2, fim),
            ("sincronia_que_falha", BASE, b"insere 1 A\n", 1,
             [("flock", "diario"), ("write", "diario"), ("fsync", "diario"),
              ("ftruncate", "diario"), ("fsync", "diario")] + fim,
             ["-e", "inject=fsync:error=EIO:when=1", "-P", self.caminho]),
        ]
        for nome, antes, entrada_, estado, esperadas, *opcoes in casos:
            with self.subTest(nome):
                if os.path.exists(self.caminho):
                    os.remove(self.caminho)
                if antes == "fifo":
                    os.mkfifo(self.caminho)
                elif antes is not None:
                    self.escreve(antes)
                feito, vistas = self.rastreia(entrada_, *opcoes)
                self.assertEqual(feito.returncode, estado, feito.stderr)
                self.assertEqual(vistas, esperadas)

    def test_sincronias_por_bloco_lido(self):
        """A script pays for each block of input read at most one sync of
        its batch, and for every eighth batch one rewrite, however many
        lines they hold; the journal holds at most eight blocks' changes
        past its rewrite length when the lines run out."""
        # (name, changes, the script piped or given as FILE)
        casos = [("dois_mil_pelo_pipe", 2000, True), ("vinte_mil_pelo_pipe", 20000, True),
                 ("vinte_mil_num_arquivo", 20000, False)]
        roteiro = os.path.join(self.pasta, "roteiro")
        for nome, mudancas, pelo_pipe in casos:
            with self.subTest(nome):
                if os.path.exists(self.caminho):
                    os.remove(self.caminho)
                # 75 patients, then their priorities changed in turn.
                texto = "".join(("insere " if i < 75 else "altera ") + f"{i % 7} Paciente {i % 75}\n"
                                for i in range(mudancas)).encode() + b"tamanho\n"
                with open(roteiro, "wb") as arquivo:
                    arquivo.write(texto)
                if pelo_pipe:
                    feito, vistas = self.rastreia(texto)
                else:
                    feito, vistas = self.rastreia(b"", args=[roteiro])
                self.assertEqual((feito.stdout, feito.returncode), (b"75 of 100\n", 0),
                                 feito.stderr)
                blocos = self.blocos_lidos(0 if pelo_pipe else roteiro)
                if not pelo_pipe:
                    # Read in blocks of many lines: a sync every few hundred would show.
                    self.assertLess(blocos * 100, mudancas)
                # Made, the journal and its folder are synced once.
                self.assertLessEqual(vistas.count(("fsync", "diario")), blocos + 1)
                # A rewrite at the first block's end, then once every eight
                # batches at most (lotes_por_reescrita in console/diario.h).
                reescritas = (blocos + 7) // 8
                self.assertIn(vistas.count(("fsync", "novo")), range(1, reescritas + 1))
                self.assertLessEqual(vistas.count(("fsync", "pasta")), reescritas + 1)
                # Its lines are 18 bytes at least.
                self.assertLessEqual(self.conteudo().count(b"\n"), 4 * 75 + 64 + 8 * (1 << 16) // 18)
                # And it rebuilds the queue the script made.
                self.assertEqual(roda(["-d", self.caminho], b"heap\n").stdout,
                                 roda([], texto.replace(b"tamanho\n", b"heap\n")).stdout)

    def test_lote_limitado_pelo_que_guarda(self):
        """One block read whose output is megabytes: its batch is kept and
        printed a few times as what it holds grows, not once for the whole
        block, nor every few hundred lines."""
        self.escreve(b"insere 1 A\n")
        roteiro = os.path.join(self.pasta, "roteiro")
        grupo = b"altera 2 A\najuda\naltera 1 A\najuda\n"
        vezes = 1700
        with open(roteiro, "wb") as arquivo:
            arquivo.write(grupo * vezes + b"tamanho\n")
        feito, vistas = self.rastreia(b"", args=[roteiro])
        self.assertEqual((feito.stdout.decode(), feito.returncode),
                         (AJUDA * 2 * vezes + "1 of 100\n", 0))
        self.assertEqual(self.blocos_lidos(roteiro), 1)
        self.assertIn(vistas.count(("fsync", "diario")), range(2, 5))
        self.assertEqual(self.conteudo(), b"insere 1 A\n")

    def test_falha_injetada(self):
        """A real call made to fail: EINTR is retried; EIO refuses the change
        and cuts back, and a cut back never lengthens the file."""
        # (name, strace options, input, status, standard error, journal after)
        casos = [
            ("eintr_ao_escrever", ["-e", "inject=write:error=EINTR:when=1", "-P", self.caminho],
             b"insere 1 Caio\ntamanho\n", 0, repostas(2, 2, "'insere 3 Bia'"),
             BASE + b"insere 1 Caio\n"),
            ("eintr_ao_ler", ["-e", "inject=pread64:error=EINTR:when=1", "-P", self.caminho],
             b"tamanho\n", 0, repostas(2, 2, "'insere 3 Bia'"), BASE),
            ("eio_ao_sincronizar", ["-e", "inject=fsync:error=EIO:when=1", "-P", self.caminho],
             b"insere 1 Caio\ntamanho\n", 1, repostas(2, 2, "'insere 3 Bia'") + recusa(
                 1, "cannot keep the change in the journal '" + self.caminho + "': " +
                 os.strerror(errno.EIO)), BASE),
            # Nothing written: the file is as long as it was, and cut back to that.
            ("enospc_ao_escrever", ["-e", "inject=write:error=ENOSPC:when=1", "-P", self.caminho],
             b"insere 1 Caio\ntamanho\n", 1, repostas(2, 2, "'insere 3 Bia'") + recusa(
                 1, "cannot keep the change in the journal '" + self.caminho + "': " +
                 os.strerror(errno.ENOSPC)), BASE),
            ("eio_ao_cortar_a_cauda", ["-e", "inject=ftruncate:error=EIO", "-P", self.caminho],
             b"tamanho\n", 2, f"fila_triagem: cannot cut the journal '{self.caminho}': "
             f"{os.strerror(errno.EIO)}\n", BASE + b"ins"),
            ("eio_ao_ler", ["-e", "inject=pread64:error=EIO:when=1", "-P", self.caminho],
             b"tamanho\n", 2, f"fila_triagem: cannot read the journal '{self.caminho}': "
             f"{os.strerror(errno.EIO)}\n", BASE),
        ]
        for nome, opcoes, entrada_, estado, erros, depois in casos:
            with self.subTest(nome):
                self.escreve(BASE + b"ins" if nome == "eio_ao_cortar_a_cauda" else BASE)
                feito, _ = self.rastreia(entrada_, opcoes)
                self.assertEqual(feito.stderr.decode().replace(self.caminho, "diario"),
                                 erros.replace(self.caminho, "diario"))
                self.assertEqual(feito.returncode, estado)
                self.assertEqual(self.conteudo(), depois)

    def test_falha_ao_ler_a_entrada(self):
        roteiro = os.path.join(self.pasta, "roteiro")
        with open(roteiro, "wb") as arquivo:
            arquivo.write(b"insere 1 A\ntamanho\n")
        # (name, error, standard output, standard error, status)
        casos = [
            ("eintr", "EINTR", b"1 of 100\n", "", 0),
            ("eio", "EIO", b"", f"fila_triagem: cannot read '{roteiro}': {os.strerror(errno.EIO)}\n",
             2),
        ]
        for nome, erro, saida, erros, estado in casos:
            with self.subTest(nome):
                if os.path.exists(self.caminho):
                    os.remove(self.caminho)
                feito, _ = self.rastreia(b"", ["-e", f"inject=read:error={erro}:when=1", "-P",
                                               roteiro], [roteiro])
                self.assertEqual((feito.stdout, feito.stderr.decode(), feito.returncode),
                                 (saida, erros, estado))

    def test_pasta_que_nao_abre_ao_criar(self):
        """The new journal's folder cannot be opened to sync it: the journal
        is refused, with the reason, rather than kept unsynced."""
        feito, _ = self.rastreia(b"insere 1 A\n",
                                 ["-e", "inject=openat:error=EACCES", "-P", self.pasta])
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        self.assertEqual(feito.stderr.decode(), f"fila_triagem: cannot open the journal "
                         f"'{self.caminho}': {os.strerror(errno.EACCES)}\n")

    def enesima(self, entrada, chamada, trecho, ultima=False):
        """Which call of its kind, from 1, is the first (or the last) call
        chamada whose line in the trace holds trecho, when the console runs
        on entrada."""
        rastro = os.path.join(self.pasta, "..", os.path.basename(self.pasta) + ".contagem")
        try:
            subprocess.run(["strace", "-f", "-e", f"trace={chamada}", "-o", rastro, TRIAGEM, "-d",
                            self.caminho], input=entrada, capture_output=True, timeout=120,
                           env=SOB_STRACE)
            with open(rastro) as arquivo:
                linhas = [l for l in arquivo if re.match(rf"\d+ +{chamada}\(", l)]
        finally:
            if os.path.exists(rastro):
                os.remove(rastro)
        achadas = [n for n, linha in enumerate(linhas, 1) if trecho in linha]
        return achadas[-1 if ultima else 0]

    def test_reescrita_que_falha(self):
        """A rewrite that fails at any of its steps up to the rename: the
        journal goes on as it was, whole, and no new file is left."""
        self.escreve(LONGO)
        # The new file is made by the nth openat: the one that names it.
        criacao = self.enesima(b"tamanho\n", "openat", "fila_triagem.")
        # The name is resolved at the start too, to look for leftovers beside
        # the file: the rewrite's is the last.
        self.escreve(LONGO)
        resolucao = self.enesima(b"tamanho\n", "readlink", self.caminho, ultima=True)
        # (name, strace options, the reason given)
        casos = [
            ("ao_sincronizar", ["-e", "inject=fsync:error=EIO:when=1"], errno.EIO),
            ("ao_resolver_o_nome", ["-e", f"inject=readlink:error=EACCES:when={resolucao}"],
             errno.EACCES),
            ("ao_criar", ["-e", f"inject=openat:error=ENOSPC:when={criacao}"], errno.ENOSPC),
            ("ao_trocar", ["-e", "inject=renameat2:error=EACCES"], errno.EACCES),
        ]
        for nome, opcoes, erro in casos:
            with self.subTest(nome):
                self.escreve(LONGO)
                feito, _ = self.rastreia(b"tamanho\n", opcoes)
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
                self.assertEqual(feito.stderr.decode(), repostas(81, 1, "'altera 1 Ana'").replace(
                    "'diario'", f"'{self.caminho}'") + f"fila_triagem: journal '{self.caminho}': "
                    f"cannot rewrite it shorter: {os.strerror(erro)}; it is kept as it is\n")
                self.assertEqual(self.conteudo(), LONGO)
                self.assertEqual(os.listdir(self.pasta), ["diario"])

    def test_reescrita_que_nao_se_faz_avisa_uma_vez(self):
        """A rewrite that cannot be made is said once, and tried again less
        and less often as the journal grows, not at every block; once it can
        be made, the journal is rewritten."""
        roteiro = os.path.join(self.pasta, "roteiro")
        mudancas = b"altera 2 Ana\naltera 1 Ana\n" * 100_000
        with open(roteiro, "wb") as arquivo:
            arquivo.write(mudancas + b"tamanho\n")
        aviso = (f"fila_triagem: journal '{self.caminho}': cannot rewrite it shorter: "
                 f"{os.strerror(errno.EACCES)}; it is kept as it is\n")
        # Resolving the journal's name is a rewrite's first step.
        # (name, the attempts that fail)
        casos = [("nunca_feita", "1+"), ("feita_na_terceira", "1..2")]
        for nome, quando in casos:
            with self.subTest(nome):
                self.escreve(LONGO)
                feito, vistas = self.rastreia(
                    b"", ["-e", f"inject=readlink:error=EACCES:when={quando}", "-P",
                          self.caminho], [roteiro])
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
                self.assertEqual(feito.stderr.decode(), repostas(81, 1, "'altera 1 Ana'").replace(
                    "'diario'", f"'{self.caminho}'") + aviso)
                if nome == "nunca_feita":
                    self.assertEqual(self.conteudo(), LONGO + mudancas)
                    # Some 40 blocks read, each an occasion to try.
                    self.assertIn(self.rastro.count(f'readlink("{self.caminho}"'), range(3, 10))
                    self.assertNotIn(("rename", "novo"), vistas)
                else:
                    # Rewritten, then grown by at most the changes of the eight
                    # blocks a rewrite waits for, and one more.
                    self.assertTrue(self.conteudo().startswith(b"insere 1 Ana\naltera "))
                    self.assertLess(len(self.conteudo()), 9 * (1 << 16))

    def test_sem_troca_confere_antes_de_renomear(self):
        """Where the files cannot be exchanged, the rewrite checks the name
        just before it renames the new file over it."""
        for erro in ("ENOSYS", "EINVAL"):
            with self.subTest(erro):
                self.reescrita_sobre_outro(
                    ["strace", "-f", "-o", "/dev/null", "-e", f"inject=renameat2:error={erro}"])

    @unittest.skipUnless(REESCREVE, "no console that rewrites at once")
    def test_segundo_console_durante_reescritas(self):
        """A second console that opens the journal just before a rewrite
        replaces it, and locks it just after: it finds the name on the new
        file, locked, and is refused; no change of the first is lost."""
        primeiro = subprocess.Popen([REESCREVE, "-d", self.caminho], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        primeiro.stdin.write(b"insere 0 Ana\n")
        prioridade = 0
        try:
            for _ in range(20):
                segundo = subprocess.Popen(
                    ["strace", "-f", "-o", "/dev/null", "-e", "inject=flock:delay_enter=30000",
                     REESCREVE, "-d", self.caminho], stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=SOB_STRACE)
                # Its input at once: let in, it would end.
                segundo.stdin.write(b"tamanho\n")
                segundo.stdin.close()
                # Rewritten after each answer, for as long as the second runs.
                while segundo.poll() is None:
                    prioridade += 1
                    primeiro.stdin.write(b"altera %d Ana\naltera %d Ana\n" % (
                        -prioridade, prioridade) * 2 + b"tamanho\n")
                    primeiro.stdin.flush()
                    self.assertEqual(primeiro.stdout.readline(), b"1 of 100\n")
                with segundo.stdout, segundo.stderr:
                    saida, erros = segundo.stdout.read(), segundo.stderr.read()
                self.assertEqual((saida, erros.decode(), segundo.returncode),
                                 (b"", f"fila_triagem: journal '{self.caminho}' is in use by "
                                  "another console\n", 2))
        finally:
            primeiro.stdin.close()
            self.assertEqual(primeiro.wait(timeout=120), 0)
            primeiro.stdout.close()
        feito = roda(["-d", self.caminho], b"heap\n")
        self.assertEqual(feito.stdout.decode(), lista((prioridade, "Ana")))

    def test_sobras_de_um_corte_removidas(self):
        """Killed in the middle of a rewrite, the console leaves its new
        file, or after the exchange the old journal under the new file's
        name: the next start removes it."""
        # (name, the call it is killed at and which of those on a file of
        # the journal's folder, the journal after the kill)
        casos = [
            ("antes_de_renomear", "flock", 2, LONGO),
            ("depois_da_troca", "unlink", 1, b"insere 1 Ana\n"),
        ]
        for nome, chamada, qual, depois in casos:
            with self.subTest(nome):
                # A run to count by: a sanitizer's runtime makes such calls
                # of its own, elsewhere.
                self.escreve(LONGO)
                self.rastreia(b"tamanho\n", ["-e", f"trace={chamada}"])
                feitas = re.findall(rf"^\d+ +{chamada}\((.*)$", self.rastro, re.M)
                aqui = [i + 1 for i, linha in enumerate(feitas) if self.pasta in linha]
                self.assertGreaterEqual(len(aqui), qual, self.rastro)
                self.escreve(LONGO)
                feito, _ = self.rastreia(
                    b"tamanho\n", ["-e", f"inject={chamada}:signal=SIGKILL:when={aqui[qual - 1]}"])
                self.assertEqual(feito.returncode, -signal.SIGKILL)
                self.assertEqual(self.conteudo(), depois)
                sobras = [n for n in os.listdir(self.pasta) if n != "diario"]
                self.assertEqual(len(sobras), 1)
                self.assertTrue(sobras[0].startswith(prefixo_de_sobra("diario")), sobras)
                feito = roda(["-d", self.caminho], b"tamanho\n")
                self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
                self.assertEqual(os.listdir(self.pasta), ["diario"])

    def segura(self, programa, injecoes, entrada_=b"", caminho=None):
        """programa on the journal under strace, stopped by SIGSTOP (or
        killed) just after each call that injecoes names on the journal's
        path ("readlink:signal=SIGSTOP:when=2"), its input given at once.
        Returns the process and its trace, for para."""
        caminho = caminho or self.caminho
        rastro = tempfile.NamedTemporaryFile(dir=os.path.dirname(self.pasta), delete=False)
        rastro.close()
        self.addCleanup(os.remove, rastro.name)
        opcoes = [o for injecao in injecoes for o in ("-e", f"inject={injecao}")]
        chamadas_ = ",".join(sorted({i.split(":")[0] for i in injecoes}))
        processo = subprocess.Popen(
            ["strace", "-f", "-o", rastro.name, "-P", caminho, "-e", f"trace={chamadas_}",
             *opcoes, programa, "-d", caminho], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=SOB_STRACE)
        processo.stdin.write(entrada_)
        processo.stdin.close()
        self.addCleanup(lambda: processo.poll() is None and processo.kill())
        return processo, rastro.name

    @staticmethod
    def para(processo, rastro, vezes):
        """The pid of the console strace runs as processo, once it is held
        by its stop number vezes."""
        limite = time.monotonic() + 120
        while time.monotonic() < limite:
            with open(rastro) as arquivo:
                paradas = arquivo.read().count("--- stopped by SIGSTOP ---")
            with open(f"/proc/{processo.pid}/task/{processo.pid}/children") as arquivo:
                filhos = arquivo.read().split()
            if paradas >= vezes and filhos:
                with open(f"/proc/{filhos[0]}/stat") as arquivo:
                    if arquivo.read().rsplit(")", 1)[1].split()[0] in "tT":
                        return int(filhos[0])
            if processo.poll() is not None:
                break
            time.sleep(0.001)
        raise AssertionError(f"not held a {vezes}th time; the trace:\n" + open(rastro).read())

    def filas(self):
        """Each file of the folder, and the heap it replays to as a journal
        (None when refused): each replayed as a copy in a folder of its own,
        where no start looks for leftovers of this journal."""
        filas = {}
        with tempfile.TemporaryDirectory() as pasta:
            for nome in sorted(os.listdir(self.pasta)):
                shutil.copyfile(os.path.join(self.pasta, nome), os.path.join(pasta, "copia"))
                feito = roda(["-d", "copia"], b"heap\n", cwd=pasta)
                filas[nome] = feito.stdout.decode() if feito.returncode == 0 else None
        return filas

    @unittest.skipUnless(REESCREVE, "no console that rewrites at once")
    def test_duas_reescritas_que_se_cruzam(self):
        """Console A begins a rewrite; its journal is renamed away, and C
        starts on a new one under the name, keeps five changes, and
        rewrites; the two exchanges fall inside each other's windows. A
        swap-back replaces nothing, and each console says truly where the
        files are; no change either acknowledged is lost. Then a start on
        the name keeps what holds another queue, saying where."""
        antigo = os.path.join(self.pasta, "antigo")
        de_c = b"insere 7 Bia\naltera 8 Bia\naltera 7 Bia\naltera 8 Bia\naltera 9 Bia\ntamanho\n"
        fila_a, fila_c = lista((1, "Ana")), lista((9, "Bia"))
        # (name, which console's swap-back comes first)
        casos = [("a_volta_primeiro", "ac"), ("c_volta_primeiro", "ca")]
        for (nome, ordem), rodada in itertools.product(casos, range(5)):
            with self.subTest(nome, rodada=rodada):
                for arquivo in os.listdir(self.pasta):
                    os.remove(os.path.join(self.pasta, arquivo))
                self.escreve(LONGO)
                # Each held as its rewrite starts (its second readlink of the
                # name, the first looking for leftovers) and after its exchange.
                segurar = ["readlink:signal=SIGSTOP:when=2", "renameat2:signal=SIGSTOP:when=1"]
                a, rastro_a = self.segura(TRIAGEM, segurar)
                pid_a = self.para(a, rastro_a, 1)
                os.rename(self.caminho, antigo)
                c, rastro_c = self.segura(REESCREVE, segurar, de_c)
                pid_c = self.para(c, rastro_c, 1)
                self.assertEqual(c.stdout.readline(), b"1 of 100\n")
                os.kill(pid_a, signal.SIGCONT)
                self.para(a, rastro_a, 2)
                os.kill(pid_c, signal.SIGCONT)
                self.para(c, rastro_c, 2)
                for processo, rastro in ((a, rastro_a), (c, rastro_c))[::1 if ordem == "ac" else -1]:
                    with open(rastro) as arquivo:
                        pid = int(arquivo.read().split()[0])
                    os.kill(pid, signal.SIGCONT)
                    processo.wait(timeout=120)
                erros = {}
                for letra, processo in (("a", a), ("c", c)):
                    with processo.stdout, processo.stderr:
                        processo.stdout.read()
                        erros[letra] = processo.stderr.read().decode().splitlines()[-1]
                    self.assertEqual(processo.returncode, 1, erros[letra])
                prefixo = re.escape(f"fila_triagem: journal '{self.caminho}': cannot rewrite it "
                                    "shorter: it was removed or replaced; ")
                novo = re.escape(os.path.join(self.pasta, prefixo_de_sobra("diario"))) + r".{6}"
                if ordem == "ac":
                    # A's exchange found C's journal and took it; C's then found
                    # A's new file: each puts back what it found, and what came
                    # under the name meanwhile stays under its new file's name.
                    for letra in "ac":
                        self.assertRegex(erros[letra], "^" + prefixo + "the file under that name "
                                         "is put back, and a file that came under it meanwhile "
                                         f"is left as '{novo}'$")
                else:
                    for letra in "ac":
                        self.assertEqual(erros[letra], prefixo.replace("\\", "") + "the file "
                                         "under that name is left as it is")
                    self.assertEqual(sorted(os.listdir(self.pasta)), ["antigo", "diario"])
                    self.assertEqual(self.conteudo(), de_c.replace(b"tamanho\n", b""))
                # Every queue acknowledged is in some file of the folder, and
                # still is after a start on the name, which keeps under names
                # of their own those that hold another queue.
                filas = self.filas()
                self.assertEqual(filas["antigo"], fila_a)
                self.assertIn(fila_c, filas.values(), filas)
                feito = roda(["-d", self.caminho], b"")
                self.assertEqual(feito.returncode, 0)
                guardadas = {n: f for n, f in filas.items() if n.startswith(prefixo_de_sobra(
                    "diario")) and f != filas["diario"]}
                # In the order the folder lists them.
                self.assertEqual(sorted(feito.stderr.decode().splitlines()[1:]), [
                    f"fila_triagem: journal '{self.caminho}': '{os.path.join(self.pasta, n)}' "
                    f"may hold changes the journal does not: kept as "
                    f"'{os.path.join(self.pasta, n)}.not-in-journal'" for n in sorted(guardadas)])
                depois = self.filas()
                for nome, fila in guardadas.items():
                    self.assertEqual(depois[nome + ".not-in-journal"], fila)

    def test_morto_entre_a_troca_e_a_volta(self):
        """Console A begins a rewrite; its journal is renamed away and C
        keeps changes in a new one under the name; A's exchange takes C's
        journal, and A is killed there. The next start on the name keeps
        C's journal under a name that says so, saying where, and replays
        A's queue; nothing acknowledged is deleted."""
        antigo = os.path.join(self.pasta, "antigo")
        de_c = b"insere 7 Bia\naltera 8 Bia\naltera 7 Bia\naltera 8 Bia\naltera 9 Bia\n"
        self.escreve(LONGO)
        a, rastro_a = self.segura(TRIAGEM, ["readlink:signal=SIGSTOP:when=2",
                                            "renameat2:signal=SIGSTOP:when=1"])
        pid_a = self.para(a, rastro_a, 1)
        os.rename(self.caminho, antigo)
        feito = roda(["-d", self.caminho], de_c + b"tamanho\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        os.kill(pid_a, signal.SIGCONT)
        self.para(a, rastro_a, 2)
        os.kill(pid_a, signal.SIGKILL)
        a.wait(timeout=120)
        a.stdout.close()
        a.stderr.close()
        sobras = [n for n in os.listdir(self.pasta) if n.startswith(prefixo_de_sobra("diario"))]
        self.assertEqual(len(sobras), 1)
        sobra = os.path.join(self.pasta, sobras[0])
        feito = roda(["-d", self.caminho], b"heap\n")
        self.assertEqual((feito.stdout.decode(), feito.returncode), (lista((1, "Ana")), 0))
        self.assertEqual(feito.stderr.decode().splitlines()[1:], [
            f"fila_triagem: journal '{self.caminho}': '{sobra}' may hold changes the journal does "
            f"not: kept as '{sobra}.not-in-journal'"])
        with open(sobra + ".not-in-journal", "rb") as arquivo:
            self.assertEqual(arquivo.read(), de_c)

    def test_sobra_que_nao_se_le(self):
        """A file under this journal's new-file name that cannot be read
        may hold anything: it is kept, never removed."""
        self.escreve(BASE)
        sobra = os.path.join(self.pasta, prefixo_de_sobra("diario") + "a1b2c3")
        with open(sobra, "wb") as arquivo:
            arquivo.write(BASE)
        feito, _ = self.rastreia(b"tamanho\n", ["-e", "inject=pread64:error=EIO", "-P", sobra])
        self.assertEqual((feito.stdout, feito.returncode), (b"2 of 100\n", 0))
        self.assertEqual(feito.stderr.decode().splitlines()[1:], [
            f"fila_triagem: journal '{self.caminho}': '{sobra}' may hold changes the journal does "
            f"not: kept as '{sobra}.not-in-journal'"])
        self.assertEqual(sorted(os.listdir(self.pasta)),
                         ["diario", os.path.basename(sobra) + ".not-in-journal"])

    def test_lista_de_acesso_que_nao_se_da(self):
        """A new file that cannot be given the journal's access control list
        is not put in its place: the journal is kept as it is."""
        self.da_lista_de_acesso()
        feito, _ = self.rastreia(b"tamanho\n", ["-e", "inject=fsetxattr:error=EPERM"])
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))
        self.assertEqual(feito.stderr.decode().splitlines()[-1],
                         f"fila_triagem: journal '{self.caminho}': cannot rewrite it shorter: a new "
                         "file cannot be given its access control list or security label; it is "
                         "kept as it is")
        self.assertEqual(self.conteudo(), LONGO)
        self.assertEqual(os.listdir(self.pasta), ["diario"])

    def test_sobra_que_nao_se_renomeia(self):
        """A leftover that may hold changes is renamed without replacing:
        where the system cannot do that in one call, by a second name made
        and the first removed; where it cannot be renamed at all, it is
        left as it is, and the line says why."""
        sobra = os.path.join(self.pasta, prefixo_de_sobra("diario") + "a1b2c3")
        # (name, the error injected into the rename, where the leftover ends)
        casos = [("sem_renameat2", "EINVAL", sobra + ".not-in-journal"),
                 ("recusado", "EACCES", sobra)]
        for nome, erro, onde in casos:
            with self.subTest(nome):
                for arquivo in os.listdir(self.pasta):
                    os.remove(os.path.join(self.pasta, arquivo))
                self.escreve(BASE)
                with open(sobra, "wb") as arquivo:
                    arquivo.write(b"insere 1 Caio\n")
                feito, _ = self.rastreia(b"tamanho\n", ["-e", f"inject=renameat2:error={erro}",
                                                         "-P", sobra])
                self.assertEqual((feito.stdout, feito.returncode), (b"2 of 100\n", 0))
                linha = (f"fila_triagem: journal '{self.caminho}': '{sobra}' may hold changes the "
                         "journal does not: ")
                linha += (f"kept as '{onde}'" if onde != sobra else
                          f"left as it is: {os.strerror(getattr(errno, erro))}")
                self.assertEqual(feito.stderr.decode().splitlines()[1:], [linha])
                self.assertEqual(sorted(os.listdir(self.pasta)),
                                 sorted(["diario", os.path.basename(onde)]))
                with open(onde, "rb") as arquivo:
                    self.assertEqual(arquivo.read(), b"insere 1 Caio\n")

    def test_corte_depois_de_encurtado_por_fora(self):
        """Another program shortened the journal; then a sync fails. Cutting
        back to the length remembered would fill the file with zeros: it is
        left as it is, and the message says the change may come back."""
        self.escreve(BASE)
        rastro = os.path.join(self.pasta, "..", os.path.basename(self.pasta) + ".rastro")
        processo = subprocess.Popen(
            ["strace", "-f", "-o", rastro, "-e", "inject=fsync:error=EIO:when=2", "-P",
             self.caminho, TRIAGEM, "-d", self.caminho], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=SOB_STRACE)
        try:
            processo.stdin.write(b"insere 1 Caio\ntamanho\n")
            processo.stdin.flush()
            self.assertEqual(processo.stdout.readline(), b"3 of 100\n")
            os.truncate(self.caminho, len(b"insere 5 Ana\n"))
            saida, erros = processo.communicate(b"insere 2 Davi\ntamanho\n", timeout=60)
        finally:
            if os.path.exists(rastro):
                os.remove(rastro)
        self.assertEqual((saida, processo.returncode), (b"", 1))
        self.assertEqual(erros.decode().splitlines()[-1], recusa(
            3, f"cannot keep the change in the journal '{self.caminho}': "
            f"{os.strerror(errno.EIO)}, and it could not be cut back: it may come back when the "
            "journal is replayed").rstrip("\n"))
        self.assertEqual(self.conteudo(), b"insere 5 Ana\ninsere 2 Davi\n")


def le_ate(descritor, fim, prazo=120):
    """What the terminal shows until it ends with fim, or the time is up."""
    lido = b""
    limite = time.monotonic() + prazo
    while not lido.endswith(fim):
        resta = limite - time.monotonic()
        if resta <= 0 or not select.select([descritor], [], [], resta)[0]:
            break
        lido += os.read(descritor, 4096)
    return lido


@unittest.skipIf(WINDOWS, "no pseudo-terminal")
class Terminal(unittest.TestCase):
    """On a pseudo-terminal: the greeting and prompts on standard error."""

    @contextlib.contextmanager
    def no_terminal(self, stdout=None, preexec_fn=None):
        """The console on a new pseudo-terminal, its standard output there
        unless given: the console and the terminal's side to read and
        type, both ended afterwards."""
        mestre, escravo = pty.openpty()
        processo = subprocess.Popen([*EMULADOR, TRIAGEM], stdin=escravo,
                                    stdout=escravo if stdout is None else stdout, stderr=escravo,
                                    preexec_fn=preexec_fn)
        try:
            yield processo, mestre
        finally:
            if processo.poll() is None:
                processo.kill()
                processo.wait()
            os.close(mestre)
            os.close(escravo)

    def test_saudacao_prompt_resposta_e_fim(self):
        # Standard output apart, so that only the greeting and prompts are on the terminal.
        leitura, escrita = os.pipe()
        self.addCleanup(os.close, leitura)

        def terminal_de_controle():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        with self.no_terminal(escrita, terminal_de_controle) as (processo, mestre):
            os.close(escrita)
            self.assertEqual(le_ate(mestre, b"> ").replace(b"\r\n", b"\n"),
                             b"fila_triagem: a waiting room of up to 100 patients; "
                             b"ajuda lists the commands\n> ")
            os.write(mestre, b"insere 5 Ana\nconsulta\n")
            resposta = os.read(leitura, 4096)
            self.assertEqual(resposta, entrada(5, "Ana").encode())
            # Ended by Ctrl-D, a typed line's refusal starts a line of its own;
            # the end of input then ends the prompt's line.
            lido = b""
            while lido.count(b"> ") < 2:
                lido += le_ate(mestre, b"> ")
            self.assertEqual(lido.replace(b"\r\n", b"\n"), b"insere 5 Ana\nconsulta\n> > ")
            os.write(mestre, b"xyz\x04")
            self.assertEqual(le_ate(mestre, b"xyz"), b"xyz")
            os.write(mestre, b"\x04")
            self.assertEqual(processo.wait(timeout=120), 1)
            self.assertEqual(le_ate(mestre, b"> \r\n").replace(b"\r\n", b"\n"),
                             b"\nfila_triagem: line 3: unknown command 'xyz'; ajuda lists them\n"
                             b"> \n")

    def test_sai_deixa_a_linha_ao_shell(self):
        """Ended by sai, the console prints nothing after it: the typed
        line's own end already starts the shell's line."""
        with self.no_terminal() as (processo, mestre):
            le_ate(mestre, b"> ")
            os.write(mestre, b"sai\n")
            self.assertEqual(processo.wait(timeout=120), 0)
            # The console has ended: all it wrote is waiting on the terminal.
            os.set_blocking(mestre, False)
            self.assertEqual(os.read(mestre, 4096), b"sai\r\n")


if __name__ == "__main__":
    unittest.main()

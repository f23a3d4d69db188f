# SPDX-License-Identifier: MIT
"""Runs the waiting-room console as a person or a script would.

Environment: FILA_TRIAGEM (the program), DADOS (the folder of expected
outputs), EMULADOR (what runs a program built for another machine) and
WINDOWS (set for a Windows build: its output's CR LF is read as LF, and only
the scripts are run, as a file on standard input).
"""

import errno
import fcntl
import os
import pty
import random
import re
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import stat
import termios
import time
import unittest

TRIAGEM = os.environ.get("FILA_TRIAGEM", "")
DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))
EMULADOR = [os.environ["EMULADOR"]] if os.environ.get("EMULADOR") else []
WINDOWS = bool(os.environ.get("WINDOWS"))
SEM_MEMORIA = os.environ.get("FILA_TRIAGEM_SEM_MEMORIA", "")


def setUpModule():
    # Under Wine each run would start a wineserver and stop it seconds later:
    # one that persists, for the whole table, makes a run take milliseconds.
    global SERVIDOR
    if WINDOWS and EMULADOR:
        pasta = os.path.dirname(EMULADOR[0])
        for nome in ("wineserver64", "wineserver"):
            if os.path.exists(os.path.join(pasta, nome)):
                SERVIDOR = os.path.join(pasta, nome)
                subprocess.run([SERVIDOR, "-p"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
                break


def tearDownModule():
    if SERVIDOR:
        subprocess.run([SERVIDOR, "-k"], check=False)


SERVIDOR = None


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
        feito = subprocess.run(comando, input=entrada, stdout=saida,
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


AJUDA = (
    "insere PRIORIDADE NOME  adds a patient\n"
    "retira                  removes the front and prints it\n"
    "consulta                prints the front\n"
    "busca NOME              prints the patient's priority\n"
    "altera PRIORIDADE NOME  changes the patient's priority\n"
    "remove NOME             takes the patient out\n"
    "lista                   the calling order\n"
    "heap                    the heap array\n"
    "arvore                  the heap drawn as a tree\n"
    "tamanho                 how many are waiting, of 100\n"
    "ajuda                   this list\n"
    "sai                     ends\n"
)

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
            with open(os.path.join(pasta, "-x"), "wb") as arquivo:
                arquivo.write(b"insere 3 A\nconsulta\n")
            feito = roda(["--", "-x"], cwd=pasta)
            self.assertEqual((feito.stdout, feito.stderr, feito.returncode),
                             (entrada(3, "A").encode(), b"", 0))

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
        with open("/dev/full", "wb") as cheio:
            feito = roda(entrada=b"insere 1 A\nlista\nlista\n", stdout=cheio)
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stderr.decode(),
                         f"fila_triagem: cannot write the output: {os.strerror(errno.ENOSPC)}\n")
        feito = roda(entrada=b"tamanho\n", stdout=None, preexec_fn=lambda: os.close(1))
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stderr.decode(),
                         f"fila_triagem: cannot write the output: {os.strerror(errno.EBADF)}\n")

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
    ("byte_nulo_na_ultima_sem_fim", BASE + b"insere 1 \x00", 2,
     danificado(3, "line holds a NUL byte"), None),
    ("linha_longa", BASE + b"insere 1 " + b"x" * 1100 + b"\n", 2,
     danificado(3, "line longer than 1024 bytes"), None),
    ("linha_longa_sem_fim", BASE + b"x" * 1100, 2, danificado(3, "line longer than 1024 bytes"),
     None),
    *[(f"nao_muda_{nome}", BASE + linha, 2, danificado(3, "not a change to the queue"), None)
      for nome, linha in (("lista", b"lista\n"), ("sai", b"sai\ninsere 1 C\n"),
                          ("linha_em_branco", b"\n"), ("comentario", b"# coment\n"))],
]


class Diario(unittest.TestCase):
    """The journal on disk: what it keeps, how it comes back, what it refuses."""

    def setUp(self):
        self.pasta = tempfile.mkdtemp()
        self.caminho = os.path.join(self.pasta, "diario")

    def tearDown(self):
        shutil.rmtree(self.pasta)

    def roda(self, entrada=b"", args=(), **extra):
        return roda(["-d", "diario", *args], entrada=entrada, cwd=self.pasta, **extra)

    def escreve(self, conteudo):
        with open(self.caminho, "wb") as arquivo:
            arquivo.write(conteudo)

    def conteudo(self):
        with open(self.caminho, "rb") as arquivo:
            return arquivo.read()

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
                    self.assertEqual(feito.stdout, roda(entrada=depois + b"heap\n").stdout)
                else:
                    self.assertEqual(feito.stdout, b"")

    def test_segundo_console_no_mesmo_diario(self):
        primeiro = subprocess.Popen([*EMULADOR, TRIAGEM, "-d", "diario"], cwd=self.pasta,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
        try:
            primeiro.stdin.write(b"insere 1 A\ntamanho\n")
            primeiro.stdin.flush()
            self.assertEqual(primeiro.stdout.readline().replace(b"\r\n", b"\n"), b"1 of 100\n")
            feito = self.roda(b"insere 2 B\n")
            self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
            self.assertEqual(feito.stderr.decode(),
                             "fila_triagem: journal 'diario' is in use by another console\n")
            self.assertEqual(self.conteudo(), b"insere 1 A\n")
        finally:
            primeiro.stdin.close()
            self.assertEqual(primeiro.wait(timeout=60), 0)
            primeiro.stdout.close()
        feito = self.roda(b"tamanho\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"1 of 100\n", 0))

    def test_uma_pasta_nao_e_diario(self):
        os.mkdir(self.caminho)
        feito = self.roda(b"insere 1 A\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        self.assertTrue(feito.stderr.decode().startswith(
            "fila_triagem: cannot open the journal 'diario': "), feito.stderr)

    @unittest.skipIf(WINDOWS, "POSIX devices")
    def test_um_dispositivo_nao_e_diario(self):
        feito = roda(["-d", "/dev/full"], entrada=b"insere 1 A\n")
        self.assertEqual((feito.stdout, feito.returncode), (b"", 2))
        self.assertEqual(feito.stderr.decode(),
                         "fila_triagem: cannot open the journal '/dev/full': not a regular file\n")

    @unittest.skipIf(WINDOWS, "POSIX permissions")
    def test_novo_diario_so_do_dono(self):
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

    @unittest.skipIf(WINDOWS, "POSIX resource limits")
    def test_disco_cheio_recusa_para_e_corta(self):
        """A file size limit fails the write half-way, as a full disk does."""
        self.escreve(BASE)

        def limite():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (len(BASE) + 2, len(BASE) + 2))

        feito = self.roda(b"retira\nconsulta\n", preexec_fn=limite)
        self.assertEqual((feito.stdout, feito.returncode), (b"", 1))
        self.assertEqual(feito.stderr.decode(), repostas(2, 2, "'insere 3 Bia'") + recusa(
            1, f"cannot keep the change in the journal 'diario': {os.strerror(errno.EFBIG)}"))
        self.assertEqual(self.conteudo(), BASE)

    @unittest.skipIf(WINDOWS, "POSIX signals")
    def test_morto_a_qualquer_momento(self):
        """SIGKILL at random moments: what comes back is what was acknowledged,
        or that and the change in flight."""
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

        def heap_de(linhas):
            saida = roda(entrada="".join(l + "\n" for l in linhas).encode() + b"heap\n").stdout
            return [l for l in saida.decode().splitlines() if re.match(r"\d+\) ", l)]

        mantidas, no_meio = [], 0
        for _ in range(40):
            mudancas = [mudanca() for _ in range(200)]
            processo = subprocess.Popen([*EMULADOR, TRIAGEM, "-d", "diario"], cwd=self.pasta,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
            # Started and replayed once it answers.
            processo.stdin.write(b"tamanho\n")
            processo.stdin.flush()
            processo.stdout.readline()
            processo.stdin.write("".join(f"{m}\ntamanho\n" for m in mudancas).encode())
            processo.stdin.flush()
            time.sleep(sorte.uniform(0, 0.01))
            processo.kill()
            # Each change is followed by tamanho: its answer says the change was acknowledged.
            feitas = processo.stdout.read().count(b" of 100\n")
            no_meio += 0 < feitas < len(mudancas)
            processo.wait()
            processo.stdin.close()
            processo.stdout.close()

            feito = self.roda(b"heap\n")
            self.assertEqual(feito.returncode, 0, feito.stderr)
            agora = feito.stdout.decode().splitlines()
            antes = heap_de(mantidas + mudancas[:feitas])
            com_a_seguinte = heap_de(mantidas + mudancas[:feitas + 1])
            self.assertIn(agora, (antes, com_a_seguinte))
            mantidas += mudancas[:feitas + (agora != antes)]
        self.assertGreater(no_meio, 0, "no kill came in the middle of the changes")


def le_ate(descritor, fim, prazo=20):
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

    def test_saudacao_prompt_resposta_e_fim(self):
        mestre, escravo = pty.openpty()
        # Standard output apart, so that only the greeting and prompts are on the terminal.
        leitura, escrita = os.pipe()

        def terminal_de_controle():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        processo = subprocess.Popen([*EMULADOR, TRIAGEM], stdin=escravo, stdout=escrita,
                                    stderr=escravo, preexec_fn=terminal_de_controle)
        os.close(escrita)
        try:
            lido = b""
            fim = time.monotonic() + 20
            while not lido.endswith(b"> ") and time.monotonic() < fim:
                lido += os.read(mestre, 4096)
            self.assertEqual(lido.replace(b"\r\n", b"\n"),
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
            self.assertEqual(processo.wait(timeout=20), 1)
            self.assertEqual(le_ate(mestre, b"> \r\n").replace(b"\r\n", b"\n"),
                             b"\nfila_triagem: line 3: unknown command 'xyz'; ajuda lists them\n"
                             b"> \n")
        finally:
            if processo.poll() is None:
                processo.kill()
                processo.wait()
            os.close(mestre)
            os.close(escravo)
            os.close(leitura)


if __name__ == "__main__":
    unittest.main()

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
import signal
import subprocess
import tempfile
import termios
import time
import unittest

TRIAGEM = os.environ.get("FILA_TRIAGEM", "")
DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))
EMULADOR = [os.environ["EMULADOR"]] if os.environ.get("EMULADOR") else []
WINDOWS = bool(os.environ.get("WINDOWS"))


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
                               timeout=120, env=ambiente)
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


def transcricao_da_demonstracao():
    with open(os.path.join(DADOS, "transcricao.txt"), encoding="utf-8") as arquivo:
        linhas = arquivo.read().splitlines(keepends=True)
    return "".join(linhas[7:13]), "".join(linhas[14:21])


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


class Roteiros(unittest.TestCase):
    """A table of scripts on standard input: output, errors and status."""

    def test_roteiros(self):
        for nome, roteiro, saida, erros, estado in ROTEIROS:
            with self.subTest(nome):
                feito = roda(entrada=roteiro.encode(errors="surrogateescape"))
                self.assertEqual(feito.stdout.decode(errors="surrogateescape"), saida)
                self.assertEqual(feito.stderr.decode(errors="surrogateescape"), erros)
                self.assertEqual(feito.returncode, estado)

    def test_passos_da_demonstracao_dao_as_suas_listagens(self):
        primeira, segunda = transcricao_da_demonstracao()
        roteiro = ("insere 1 Tuvek\ninsere 2 Rasomi\ninsere 5 Dolvet\ninsere 8 Oprun\n"
                   "insere 6 Welmur\ninsere 4 Yaz\nheap\ninsere 9 Teste\nheap\nretira\nheap\n")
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

    def test_linha_de_comando_errada(self):
        for args, motivo in ((["-x"], b"unknown option '-x'"), (["a", "b"], b"one FILE at most")):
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
            os.write(mestre, b"\x04")  # end of input
            self.assertEqual(processo.wait(timeout=20), 0)
        finally:
            if processo.poll() is None:
                processo.kill()
                processo.wait()
            os.close(mestre)
            os.close(escravo)
            os.close(leitura)


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""Runs several consoles on one shared base, and its calling screens.

Environment: FILA_TRIAGEM (the program) and EMULADOR (what runs a program
built for another machine). A build without a base skips these, each on
one line, and checks only that it says it has none.
"""

import os
import pty
import pwd
import random
import re
import select
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

TRIAGEM = os.environ.get("FILA_TRIAGEM", "")
if __name__ == "__main__" and not TRIAGEM:
    sys.exit("mesas_test.py: set FILA_TRIAGEM to the fila_triagem program to test")
EMULADOR = [os.environ["EMULADOR"]] if os.environ.get("EMULADOR") else []
# What waiting for a state gives up after: a failure, never a measure.
PRAZO = 120


def roda(args, entrada=b"", **extra):
    return subprocess.run([*EMULADOR, TRIAGEM, *args], input=entrada, capture_output=True,
                          timeout=PRAZO, **extra)


def tem_base():
    return TRIAGEM and b"This build has no BASE" not in roda(["--help"]).stdout


COM_BASE = bool(TRIAGEM) and tem_base()


def precisa_da_base(classe):
    return unittest.skipUnless(COM_BASE, "this build has no base: SQLite was not found for its "
                               "system")(classe)


class Modelo:
    """The queue written the plain way: swaps past parents of lower or equal
    priority on the way up, below strictly larger children on the way
    down."""

    def __init__(self):
        self.a = []

    def sobe(self, k):
        while k > 0 and self.a[(k - 1) // 2][0] <= self.a[k][0]:
            self.a[(k - 1) // 2], self.a[k] = self.a[k], self.a[(k - 1) // 2]
            k = (k - 1) // 2

    def desce(self, k):
        while 2 * k + 1 < len(self.a):
            f = 2 * k + 1
            if f + 1 < len(self.a) and self.a[f][0] < self.a[f + 1][0]:
                f += 1
            if self.a[k][0] >= self.a[f][0]:
                break
            self.a[k], self.a[f] = self.a[f], self.a[k]
            k = f

    def designada(self, nome):
        achada = None
        for k, (prio, n) in enumerate(self.a):
            if n == nome and (achada is None or prio > self.a[achada][0]):
                achada = k
        return achada

    def tira(self, k):
        saiu = self.a[k]
        self.a[k] = self.a[-1]
        self.a.pop()
        if k < len(self.a):
            if k > 0 and self.a[(k - 1) // 2][0] <= self.a[k][0]:
                self.sobe(k)
            else:
                self.desce(k)
        return saiu

    def aplica(self, linha):
        """Carries out one change; what retira called, True for another
        change, None when the queue would have refused it."""
        palavras = linha.split(" ", 2)
        if palavras[0] == "insere":
            if len(self.a) == 100:
                return None
            self.a.append((int(palavras[1]), palavras[2]))
            self.sobe(len(self.a) - 1)
            return True
        if palavras[0] == "retira":
            return self.tira(0) if self.a else None
        nome = linha.split(" ", 2)[-1] if palavras[0] == "altera" else palavras[1]
        k = self.designada(nome)
        if k is None:
            return None
        if palavras[0] == "remove":
            self.tira(k)
            return True
        antiga, nova = self.a[k][0], int(palavras[1])
        self.a[k] = (nova, nome)
        if nova > antiga:
            self.sobe(k)
        elif nova < antiga:
            self.desce(k)
        return True


def roteiro(sorte, mesa, operacoes, chegam):
    """A desk's random lines, each change followed by tamanho, whose answer
    says the change was answered. chegam: the share of inserts."""
    linhas, nomes = [], []
    for i in range(operacoes):
        r = sorte.random()
        if r < chegam:
            nome = f"{mesa}-{i}"
            nomes.append(nome)
            linhas.append(f"insere {sorte.randrange(6)} {nome}")
        elif r < 0.85:
            linhas.append("retira")
        else:
            # Its own patients, who may be called or gone meanwhile, and one
            # nobody has; an altera's priority is one no patient has.
            nome = sorte.choice(nomes) if nomes and sorte.random() < 0.9 else f"{mesa}-ninguem"
            linhas.append(f"altera {10 + i} {nome}" if sorte.random() < 0.5 else f"remove {nome}")
        linhas.append("tamanho")
    return linhas


RESPOSTA = re.compile(rb"^(\d+) of 100$")
RECUSA = re.compile(rb"^fila_triagem: line (\d+): (.*)$")
CHAMADO = re.compile(rb"^Prio: (-?\d+) \tNome: (.*)$")


class Mesa:
    """A console on the base, its lines typed one at a time (each change
    and its tamanho written together, the answer waited for) or piped in
    pieces of random sizes, as fast as it takes them; mata: killed after
    that many answers when typed, after that many pieces when piped."""

    def __init__(self, base, nome, linhas, digitada, semente, mata=None):
        self.nome, self.linhas, self.digitada, self.mata = nome, linhas, digitada, mata
        self.saida = []  # its lines of output, standard error in with them
        self.respondidas = 0  # changes answered
        self.morta = False
        self.sorte = random.Random(semente)
        self.respondeu = threading.Condition()
        self.processo = subprocess.Popen(
            [*EMULADOR, TRIAGEM, "-b", base, "--mesa", nome], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.fio = threading.Thread(target=self.conduz, daemon=True)
        self.fio.start()

    def le_ate_resposta(self):
        while True:
            linha = self.processo.stdout.readline()
            if not linha:
                return False
            self.saida.append(linha.rstrip(b"\n"))
            if RESPOSTA.match(self.saida[-1]):
                with self.respondeu:
                    self.respondidas += 1
                    self.respondeu.notify_all()
                return True

    def conduz(self):
        if self.digitada:
            for i in range(0, len(self.linhas), 2):
                if self.mata is not None and self.respondidas == self.mata:
                    # Killed with a line in the middle of its transaction.
                    self.processo.stdin.write(f"{self.linhas[i]}\n".encode())
                    self.processo.stdin.flush()
                    self.processo.kill()
                    break
                self.processo.stdin.write(f"{self.linhas[i]}\n{self.linhas[i + 1]}\n".encode())
                self.processo.stdin.flush()
                if not self.le_ate_resposta():
                    break
            else:
                self.processo.stdin.close()
        else:
            escritor = threading.Thread(target=self.escreve_aos_pedacos)
            escritor.start()
        # What it printed before it ended, or was killed, was answered.
        while self.le_ate_resposta():
            pass
        if not self.digitada:
            escritor.join()
        self.processo.wait()
        # A piped desk may have run all its lines before the kill came.
        self.morta = self.processo.returncode == -signal.SIGKILL

    def escreve_aos_pedacos(self):
        texto = "".join(l + "\n" for l in self.linhas).encode()
        try:
            escrito, pedacos = 0, 0
            while escrito < len(texto):
                tamanho = self.sorte.randrange(1, 8192)
                self.processo.stdin.write(texto[escrito:escrito + tamanho])
                self.processo.stdin.flush()
                pedacos += 1
                if pedacos == self.mata:
                    # While it carries out this piece, the others answered.
                    self.processo.kill()
                    return
                # The next piece once this one's lines are answered.
                inteiras = texto.count(b"tamanho\n", 0, escrito + tamanho)
                with self.respondeu:
                    self.respondeu.wait_for(lambda: self.respondidas >= inteiras or
                                            self.processo.poll() is not None, timeout=PRAZO)
                escrito += tamanho
            self.processo.stdin.close()
        except BrokenPipeError:
            pass

    def recusadas(self):
        return {int(m.group(1)) for l in self.saida if (m := RECUSA.match(l))}

    def chamados(self):
        return [(int(m.group(1)), m.group(2).decode()) for l in self.saida if (m := CHAMADO.match(l))]


class Painel:
    """A calling screen on a pipe: its lines, read as they come."""

    def __init__(self, base):
        self.processo = subprocess.Popen([*EMULADOR, TRIAGEM, "--painel", base],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.linhas = []
        self.mudou = threading.Condition()
        self.fio = threading.Thread(target=self.le, daemon=True)
        self.fio.start()

    def le(self):
        for linha in self.processo.stdout:
            with self.mudou:
                self.linhas.append(linha.decode().rstrip("\n").split("\t"))
                self.mudou.notify_all()

    def espera(self, condicao):
        """Waits for condicao(lines) to hold, which it must before PRAZO."""
        with self.mudou:
            return self.mudou.wait_for(lambda: condicao(self.linhas), timeout=PRAZO)

    def fecha(self):
        self.processo.send_signal(signal.SIGTERM)
        self.processo.wait(timeout=PRAZO)
        self.fio.join()
        return self.processo.returncode, self.processo.stderr.read()


class ComBase(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.TemporaryDirectory()
        self.base = os.path.join(self.pasta.name, "sala.base")

    def tearDown(self):
        self.pasta.cleanup()

    def banco(self):
        return sqlite3.connect(f"file:{self.base}?mode=ro", uri=True)


@precisa_da_base
class Mesas(ComBase):
    def test_oito_mesas_tres_paineis_e_mortes(self):
        """Eight desks at once, four typed and four piped, two of them
        killed at random moments, three screens open: each retira calls a
        distinct waiting patient, every answered change is in the base, and
        the array is what the changes give replayed in commit order."""
        semente = int(os.environ.get("SEMENTE", random.randrange(1 << 30)))
        sorte = random.Random(semente)
        with self.subTest(semente=semente):
            # A base made before the screens open on it.
            self.assertEqual(roda(["-b", self.base], b"").returncode, 0)
            paineis = [Painel(self.base) for _ in range(3)]
            for painel in paineis:
                self.addCleanup(painel.processo.kill)
            mesas = []
            for i in range(8):
                digitada = i % 2 == 0
                operacoes = 1500 if digitada else 3000
                # Desks that mostly add and desks that mostly call: the
                # queue is full and empty in turn.
                chegam = [0.6, 0.3, 0.3, 0.6, 0.5, 0.25, 0.45, 0.55][i]
                linhas = roteiro(sorte, f"m{i}", operacoes, chegam)
                # A typed desk killed after some answers, a piped one after
                # some of its pieces (a script of 3,000 is some 10 of them).
                mata = None
                if i == 2:
                    mata = sorte.randrange(50, operacoes)
                elif i == 5:
                    mata = sorte.randrange(2, 12)
                mesas.append(Mesa(self.base, f"m{i}", linhas, digitada, sorte.random(), mata))
            for mesa in mesas:
                mesa.fio.join(timeout=600)
                self.assertFalse(mesa.fio.is_alive(), mesa.nome)

            with self.banco() as banco:
                mudancas = banco.execute(
                    "SELECT numero, mesa, linha FROM mudancas ORDER BY numero").fetchall()
                chamadas = {n: (m, p, nome) for n, m, nome, p in banco.execute(
                    "SELECT numero, mesa, nome, prioridade FROM chamadas")}
                fila = banco.execute(
                    "SELECT prioridade, nome FROM fila ORDER BY posicao").fetchall()

            # The model replays the changes in commit order: each was possible
            # there, each retira called the front the model has.
            modelo = Modelo()
            chamadas_de = {m.nome: [] for m in mesas}
            linhas_de = {m.nome: [] for m in mesas}
            for numero, nome_da_mesa, linha in mudancas:
                feito = modelo.aplica(linha)
                self.assertIsNotNone(feito, f"change {numero} {linha!r} was not possible")
                linhas_de[nome_da_mesa].append(linha)
                if linha == "retira":
                    self.assertEqual(chamadas.pop(numero), (nome_da_mesa, *feito))
                    chamadas_de[nome_da_mesa].append(feito)
            self.assertEqual(chamadas, {}, "calls that are no retira")
            self.assertEqual(modelo.a, fila)
            self.assertEqual(roda(["-b", self.base], b"heap\n").stdout.decode(),
                             "".join(f"{k}) Prio: {p} \tNome: {n}\n" for k, (p, n) in enumerate(fila)))

            refusals = {"full": 0, "empty": 0, "ausente": 0}
            todos_chamados = []
            for mesa in mesas:
                with self.subTest(mesa=mesa.nome, digitada=mesa.digitada, morta=mesa.morta):
                    self.assertEqual(mesa.processo.returncode, -signal.SIGKILL if mesa.morta else 1)
                    for l in mesa.saida:
                        refusals["full"] += b"the queue is full" in l
                        refusals["empty"] += b"the queue is empty" in l
                        refusals["ausente"] += b"no patient named" in l
                    # Its answered changes, in its order, are in the base; after
                    # them a killed desk may have had some kept unanswered.
                    recusadas = mesa.recusadas()
                    respondidas = 2 * mesa.respondidas
                    esperadas = [l for n, l in enumerate(mesa.linhas, 1)
                                 if n % 2 == 1 and n <= respondidas and n not in recusadas]
                    kept = linhas_de[mesa.nome]
                    self.assertEqual(kept[:len(esperadas)], esperadas)
                    resto = iter(l for n, l in enumerate(mesa.linhas, 1)
                                 if n % 2 == 1 and n > respondidas)
                    self.assertTrue(all(l in resto for l in kept[len(esperadas):]))
                    if not mesa.morta:
                        self.assertEqual(len(kept), len(esperadas))
                    # What it printed for each retira is what the base recorded.
                    chamados = mesa.chamados()
                    self.assertEqual(chamados, chamadas_de[mesa.nome][:len(chamados)])
                    todos_chamados += [nome for _, nome in chamados]
            self.assertEqual(len(todos_chamados), len(set(todos_chamados)), "a patient called twice")
            # The run met a full queue, an empty one and names gone.
            self.assertTrue(all(refusals.values()), refusals)

            # Each screen showed every call, once, in commit order.
            numeros = [str(n) for n, _, l in mudancas if l == "retira"]
            for painel in paineis:
                self.assertTrue(painel.espera(lambda linhas: len(linhas) >= len(numeros)))
                self.assertEqual(painel.fecha(), (0, b""))
                self.assertEqual([l[0] for l in painel.linhas], numeros)

    def test_mesas_que_comecam_juntas_numa_base_nova(self):
        """Desks started at the same moment on a missing base share the one
        that one of them makes."""
        processos = [subprocess.Popen([*EMULADOR, TRIAGEM, "-b", self.base], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for _ in range(6)]
        for i, p in enumerate(processos):
            p.stdin.write(f"insere {i} P{i}\n".encode())
            p.stdin.close()
        for p in processos:
            self.assertEqual(p.wait(timeout=PRAZO), 0, p.stderr.read())
        self.assertEqual(roda(["-b", self.base], b"tamanho\n").stdout, b"6 of 100\n")
        self.assertEqual(sorted(os.listdir(self.pasta.name)),
                         ["sala.base", "sala.base-shm", "sala.base-wal"])


@precisa_da_base
class Arquivos(ComBase):
    def test_linha_de_comando(self):
        casos = [
            (["-d", "j", "-b", "b"],
             "a JOURNAL or a BASE, not both (--do-diario starts a BASE from a JOURNAL)"),
            (["--mesa", "sala"], "--mesa needs a BASE"),
            (["--do-diario", "j"], "--do-diario needs a BASE"),
            (["--painel", "b", "x"], "--painel takes its BASE alone"),
            (["--painel", "b", "-b", "c"], "--painel takes its BASE alone"),
            (["-b", "b", "--mesa", "a\tb"], "desk 'a\\x09b': name holds a control character"),
            (["-b", "b", "--mesa", "m" * 30], "desk '" + "m" * 30 + "': name longer than 29 bytes"),
            (["-b", "-"], "standard input cannot be a BASE (./- names a file '-')"),
            (["-b"], "-b needs a BASE"),
            (["-b", "a", "--base", "b"], "one BASE at most"),
        ]
        for args, motivo in casos:
            with self.subTest(args=args):
                feito = roda(args, cwd=self.pasta.name)
                self.assertEqual(feito.returncode, 2)
                self.assertEqual(feito.stderr.split(b"\n")[0].decode(), "fila_triagem: " + motivo)
                self.assertEqual(os.listdir(self.pasta.name), [])

    def test_arquivo_que_nao_e_base_intacto(self):
        outra = os.path.join(self.pasta.name, "outra")
        with sqlite3.connect(outra) as banco:
            banco.execute("CREATE TABLE t (x)")
        with open(outra, "rb") as f:
            de_outro = f.read()
        casos = [("vazio", b"", "it is empty: not a base"),
                 ("diario", b"insere 5 Ana\nretira\n", "not a base: not an SQLite database"),
                 ("outra", de_outro, "not a base: another program's SQLite database")]
        for nome, bytes_, motivo in casos:
            with self.subTest(nome):
                with open(self.base, "wb") as f:
                    f.write(bytes_)
                for args in (["-b", self.base], ["--painel", self.base]):
                    feito = roda(args, b"insere 1 A\n")
                    self.assertEqual(feito.returncode, 2)
                    self.assertEqual(feito.stdout, b"")
                    self.assertEqual(feito.stderr.decode(),
                                     f"fila_triagem: cannot open the base '{self.base}': {motivo}\n")
                    with open(self.base, "rb") as f:
                        self.assertEqual(f.read(), bytes_)
                self.assertEqual(sorted(os.listdir(self.pasta.name)), ["outra", "sala.base"])

    def test_comeca_de_um_diario(self):
        """A new base starts with the queue a journal rebuilds, ties and a
        torn last line as a console takes them; the journal is only read."""
        diario = os.path.join(self.pasta.name, "sala.diario")
        texto = (b"insere 5 A\ninsere 5 B\ninsere 5 C\nretira\ninsere 5 D\naltera 9 B\n"
                 b"insere 2 E\nremove A\ninsere 7 rasg")
        with open(diario, "wb") as f:
            f.write(texto)
        feito = roda(["-b", self.base, "--do-diario", diario], b"heap\n")
        self.assertEqual(feito.returncode, 0, feito.stderr)
        # The script's output, but for what its retira printed.
        esperado = roda([], texto.rsplit(b"\n", 1)[0] + b"\nheap\n").stdout.split(b"\n", 1)[1]
        self.assertEqual(feito.stdout, esperado)
        with open(diario, "rb") as f:
            self.assertEqual(f.read(), texto)
        # Only a new base.
        feito = roda(["-b", self.base, "--do-diario", diario], b"heap\n")
        self.assertEqual(feito.returncode, 2)
        self.assertIn(b"it exists already", feito.stderr)
        self.assertEqual(roda(["-b", self.base], b"heap\n").stdout, esperado)
        # A damaged journal makes no base.
        outra = os.path.join(self.pasta.name, "outra.base")
        with open(diario, "wb") as f:
            f.write(b"insere 5 A\nlista\ninsere 3 B\n")
        feito = roda(["-b", outra, "--do-diario", diario])
        self.assertEqual((feito.returncode, feito.stderr.decode()), (
            2, f"fila_triagem: journal '{diario}', line 2: not a change to the queue: damaged or "
               "not a journal; no base made from it\n"))
        self.assertFalse(os.path.exists(outra))

    def test_painel_nao_escreve_a_base(self):
        roda(["-b", self.base], b"insere 3 Ana\nretira\n")
        antes = {n: open(os.path.join(self.pasta.name, n), "rb").read()
                 for n in os.listdir(self.pasta.name) if not n.endswith("-shm")}
        painel = Painel(self.base)
        self.addCleanup(painel.processo.kill)
        self.assertTrue(painel.espera(lambda linhas: len(linhas) == 1))
        # The desk's name is the login name when none is given.
        self.assertEqual(painel.linhas[0][2:], [pwd.getpwuid(os.getuid()).pw_name, "3", "Ana"])
        self.assertRegex(painel.linhas[0][1], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(painel.fecha(), (0, b""))
        depois = {n: open(os.path.join(self.pasta.name, n), "rb").read()
                  for n in os.listdir(self.pasta.name) if not n.endswith("-shm")}
        self.assertEqual(antes, depois)


@precisa_da_base
class Terminal(ComBase):
    def test_tela_segue_as_mesas(self):
        """On a terminal the screen shows the calling order and the latest
        calls, and a desk's retira as it comes."""
        roda(["-b", self.base, "--mesa", "recepcao"], b"insere 3 Ana\ninsere 8 Bruno\n")
        pid, descritor = pty.fork()
        if pid == 0:
            os.execv(EMULADOR[0] if EMULADOR else TRIAGEM,
                     [*EMULADOR, TRIAGEM, "--painel", self.base])
        tela = b""

        def espera(texto):
            nonlocal tela
            fim = time.monotonic() + PRAZO
            while texto not in tela and time.monotonic() < fim:
                if select.select([descritor], [], [], 1)[0]:
                    try:
                        tela += os.read(descritor, 65536)
                    except OSError:
                        break
            return texto in tela

        try:
            self.assertTrue(espera(b"Calling order (2 waiting)"))
            self.assertIn(b"    1. Bruno", tela)
            self.assertIn(b"(none yet)", tela)
            roda(["-b", self.base, "--mesa", "sala 3"], b"retira\n")
            self.assertTrue(espera(b"Calling order (1 waiting)"))
            self.assertRegex(tela, rb"  Bruno +sala 3 +just now")
        finally:
            os.kill(pid, signal.SIGTERM)
            _, estado = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(estado), 0)
        # The terminal's own screen given back.
        self.assertTrue(espera(b"\x1b[?1049l"))


@unittest.skipIf(COM_BASE, "this build has a base")
class SemBase(unittest.TestCase):
    def test_diz_que_nao_tem(self):
        """A build without SQLite says so in its usage, and refuses a base."""
        self.assertIn(b"This build has no BASE: SQLite was not found for its system",
                      roda(["--help"]).stdout)
        for args in (["-b", "sala.base"], ["--painel", "sala.base"]):
            with tempfile.TemporaryDirectory() as pasta:
                feito = roda(args, b"insere 1 A\n", cwd=pasta)
                self.assertEqual(feito.returncode, 2)
                self.assertEqual(feito.stderr.replace(b"\r\n", b"\n"),
                                 b"fila_triagem: cannot open the base 'sala.base': this build of "
                                 b"fila_triagem has no base: SQLite was not found for its system\n")
                self.assertEqual(os.listdir(pasta), [])


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: MIT
"""Runs the demonstration program as a user or a script would.

Paths come from the environment: FILA_DEMO, FILA_DEMO_SEM_MEMORIA (a copy
whose queue cannot be allocated), DADOS (the folder of expected outputs)
and, for a program built for another machine, EMULADOR (what runs it).
"""

import errno
import fcntl
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

DEMO = os.environ.get("FILA_DEMO", "")
if __name__ == "__main__" and not DEMO:
    sys.exit("programa_test.py: set FILA_DEMO to the fila_demo program to test")
DEMO_SEM_MEMORIA = os.environ.get("FILA_DEMO_SEM_MEMORIA", "")
DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))
EMULADOR = [os.environ["EMULADOR"]] if os.environ.get("EMULADOR") else []


def esperado(nome):
    with open(os.path.join(DADOS, nome), "rb") as arquivo:
        return arquivo.read()


TRANSCRICAO = esperado("transcricao.txt")
# How long a wait may take before the test calls the program stuck: long
# enough for any load, as only a program that hangs ever reaches it.
PRAZO = 120


def roda(programa, args=(), stdin=subprocess.DEVNULL, entrada=None,
         stdout=subprocess.PIPE, **extra):
    return subprocess.run([*EMULADOR, programa, *args], stdin=stdin, input=entrada,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=PRAZO, **extra)


def le_ate(fd, marca, lido=b""):
    """Reads fd until marca has arrived; returns all that was read."""
    fim = time.monotonic() + PRAZO
    while marca not in lido:
        restante = fim - time.monotonic()
        if restante <= 0:
            raise AssertionError(f"no {marca!r}; read: {lido!r}")
        pronto, _, _ = select.select([fd], [], [], restante)
        if pronto:
            bloco = os.read(fd, 4096)
            if not bloco:
                raise AssertionError(f"end of output before {marca!r}; read: {lido!r}")
            lido += bloco
    return lido


class SemTerminal(unittest.TestCase):
    """Standard input is not a terminal: nothing to wait for, and a
    program that waited would be stopped by the run's time limit."""

    def confere(self, feito, saida=TRANSCRICAO):
        self.assertEqual(feito.returncode, 0)
        self.assertEqual(feito.stdout, saida)
        self.assertEqual(feito.stderr, b"")

    def falha_de_escrita(self, motivo, **extra):
        feito = roda(DEMO, **extra)
        self.assertEqual(feito.returncode, 1)
        linhas = feito.stderr.decode().splitlines()
        self.assertEqual(len(linhas), 1, linhas)
        self.assertIn("fila_demo", linhas[0])
        self.assertIn(os.strerror(motivo), linhas[0])

    def test_transcricao_exata_com_dev_null(self):
        self.confere(roda(DEMO))

    def test_argumentos_nao_mudam_nada(self):
        self.confere(roda(DEMO, ["--help", "x", ""]))

    def test_entrada_fechada(self):
        self.confere(roda(DEMO, stdin=None, preexec_fn=lambda: os.close(0)))

    def test_tecla_por_um_pipe(self):
        self.confere(roda(DEMO, stdin=None, entrada=b"x\n"))

    @unittest.skipUnless(DEMO_SEM_MEMORIA, "no build whose allocation fails")
    def test_sem_fila_nao_imprime_nome_nenhum(self):
        self.confere(roda(DEMO_SEM_MEMORIA), saida=esperado("transcricao_sem_fila.txt"))

    def test_dispositivo_cheio_e_relatado(self):
        with open("/dev/full", "wb") as cheio:
            self.falha_de_escrita(errno.ENOSPC, stdout=cheio)

    def test_saida_fechada_e_relatada(self):
        self.falha_de_escrita(errno.EBADF, stdout=None, preexec_fn=lambda: os.close(1))

    def test_linhas_chegam_antes_da_tecla(self):
        """Both ends pipes, as between two programs: the 35 lines come out
        while the program waits, not when the key comes or at exit."""
        processo = subprocess.Popen([*EMULADOR, DEMO], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            lido = le_ate(processo.stdout.fileno(), TRANSCRICAO)
            self.assertEqual(lido, TRANSCRICAO)
            time.sleep(0.3)
            self.assertIsNone(processo.poll(), "should still be waiting for a byte")
            processo.stdin.write(b"x")
            processo.stdin.close()
            self.assertEqual(processo.wait(timeout=PRAZO), 0)
            self.assertEqual(processo.stdout.read(), b"")
            self.assertEqual(processo.stderr.read(), b"")
        finally:
            if processo.poll() is None:
                processo.kill()
                processo.wait()
            processo.stdout.close()
            processo.stderr.close()


class Terminal(unittest.TestCase):
    """The program on a pseudo-terminal, as a person at a keyboard has it."""

    def setUp(self):
        self.mestre, self.escravo = pty.openpty()
        self.modo_antes = termios.tcgetattr(self.escravo)

        def terminal_de_controle():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.processo = subprocess.Popen(
            [*EMULADOR, DEMO], stdin=self.escravo, stdout=self.escravo, stderr=self.escravo,
            preexec_fn=terminal_de_controle, close_fds=True)
        self.lido = b""

    def tearDown(self):
        if self.processo.poll() is None:
            self.processo.kill()
            self.processo.wait()
        os.close(self.mestre)
        os.close(self.escravo)

    def espera_o_prompt(self):
        self.lido = le_ate(self.mestre, b"Press any key to continue . . . ", self.lido)
        linhas = self.lido.replace(b"\r\n", b"\n")
        self.assertTrue(linhas.startswith(TRANSCRICAO), linhas)
        time.sleep(0.5)
        self.assertIsNone(self.processo.poll(), "should still be waiting for a key")

    def depois_do_prompt(self):
        """All the program wrote after its prompt, once it has ended."""
        while select.select([self.mestre], [], [], 0.2)[0]:
            self.lido += os.read(self.mestre, 4096)
        return self.lido.split(b"continue . . . ")[-1]

    def test_uma_tecla_encerra_com_status_zero(self):
        self.espera_o_prompt()
        os.write(self.mestre, b"q")
        self.assertEqual(self.processo.wait(timeout=PRAZO), 0)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)
        # No echo of the key, and the line ends, so a shell's prompt starts afresh.
        self.assertEqual(self.depois_do_prompt(), b"\r\n")

    def test_ctrl_z_e_uma_tecla(self):
        self.espera_o_prompt()
        os.write(self.mestre, b"\x1a")
        self.assertEqual(self.processo.wait(timeout=PRAZO), 0)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)

    def test_ctrl_c_encerra_e_restaura_o_terminal(self):
        self.espera_o_prompt()
        os.write(self.mestre, b"\x03")
        self.assertEqual(self.processo.wait(timeout=PRAZO), -signal.SIGINT)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)

    def test_sigterm_restaura_o_terminal(self):
        self.espera_o_prompt()
        self.processo.terminate()
        self.assertEqual(self.processo.wait(timeout=PRAZO), -signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)


if __name__ == "__main__":
    unittest.main()

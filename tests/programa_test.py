"""Runs the demonstration program as a user or a script would.

Paths come from the environment: FILA_DEMO, FILA_DEMO_SEM_MEMORIA (a copy
whose queue cannot be allocated) and DADOS (the folder of expected outputs).
"""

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
DEMO_SEM_MEMORIA = os.environ.get("FILA_DEMO_SEM_MEMORIA", "")
DADOS = os.environ.get("DADOS", os.path.join(os.path.dirname(__file__), "dados"))


def esperado(nome):
    with open(os.path.join(DADOS, nome), "rb") as arquivo:
        return arquivo.read()


TRANSCRICAO = esperado("transcricao.txt")


def roda(programa, args=(), stdin=subprocess.DEVNULL, entrada=None, **extra):
    inicio = time.monotonic()
    feito = subprocess.run([programa, *args], stdin=stdin, input=entrada,
                           stdout=subprocess.PIPE, timeout=10, **extra)
    return feito, time.monotonic() - inicio


class SemTerminal(unittest.TestCase):
    """Standard input is not a terminal: nothing to wait for."""

    def confere(self, feito, duracao, saida=TRANSCRICAO):
        self.assertEqual(feito.returncode, 0)
        self.assertEqual(feito.stdout, saida)
        self.assertLess(duracao, 5)

    def test_transcricao_exata_com_dev_null(self):
        self.confere(*roda(DEMO))

    def test_argumentos_nao_mudam_nada(self):
        self.confere(*roda(DEMO, ["--help", "x", ""]))

    def test_entrada_fechada(self):
        self.confere(*roda(DEMO, stdin=None, preexec_fn=lambda: os.close(0)))

    def test_tecla_por_um_pipe(self):
        self.confere(*roda(DEMO, stdin=None, entrada=b"x\n"))

    def test_sem_fila_nao_imprime_nome_nenhum(self):
        self.confere(*roda(DEMO_SEM_MEMORIA), saida=esperado("transcricao_sem_fila.txt"))


class Terminal(unittest.TestCase):
    """The program on a pseudo-terminal, as a person at a keyboard has it."""

    def setUp(self):
        self.mestre, self.escravo = pty.openpty()
        self.modo_antes = termios.tcgetattr(self.escravo)

        def terminal_de_controle():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.processo = subprocess.Popen(
            [DEMO], stdin=self.escravo, stdout=self.escravo, stderr=self.escravo,
            preexec_fn=terminal_de_controle, close_fds=True)
        self.lido = b""

    def tearDown(self):
        if self.processo.poll() is None:
            self.processo.kill()
            self.processo.wait()
        os.close(self.mestre)
        os.close(self.escravo)

    def le_ate(self, marca, prazo=10):
        fim = time.monotonic() + prazo
        while marca not in self.lido:
            restante = fim - time.monotonic()
            self.assertGreater(restante, 0, f"sem {marca!r}; lido: {self.lido!r}")
            pronto, _, _ = select.select([self.mestre], [], [], restante)
            if pronto:
                self.lido += os.read(self.mestre, 4096)

    def espera_o_prompt(self):
        self.le_ate(b"Press any key to continue . . . ")
        linhas = self.lido.replace(b"\r\n", b"\n")
        self.assertTrue(linhas.startswith(TRANSCRICAO), linhas)
        time.sleep(0.5)
        self.assertIsNone(self.processo.poll(), "should still be waiting for a key")

    def test_uma_tecla_encerra_com_status_zero(self):
        self.espera_o_prompt()
        os.write(self.mestre, b"q")
        self.assertEqual(self.processo.wait(timeout=5), 0)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)
        self.le_ate(b"\n", prazo=2)
        self.assertNotIn(b"q", self.lido.split(b"continue")[-1], "the key must not echo")

    def test_ctrl_c_encerra_e_restaura_o_terminal(self):
        self.espera_o_prompt()
        os.write(self.mestre, b"\x03")
        self.assertEqual(self.processo.wait(timeout=5), -signal.SIGINT)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)

    def test_sigterm_restaura_o_terminal(self):
        self.espera_o_prompt()
        self.processo.terminate()
        self.assertEqual(self.processo.wait(timeout=5), -signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(self.escravo), self.modo_antes)


if __name__ == "__main__":
    unittest.main()

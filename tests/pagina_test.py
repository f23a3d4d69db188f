# SPDX-License-Identifier: MIT
"""The page, fila.html, opened from disk in headless Chromium through
Selenium and chromedriver: the console's table of scripts gives there what
fila_triagem gives, the demonstration's heap and tree, the moves of a
change one level at a time, back and forward, the keyboard, the colours,
and no error logged.

Environment: FILA_PAGINA (the page), DADOS (the expected outputs),
CAPTURA (where to save a screenshot of the demonstration, if set).
    python3 tests/pagina_test.py [-v]
"""

import os
import sys
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from triagem_test import ROTEIROS, transcricao_da_demonstracao  # noqa: E402

PAGINA = os.path.abspath(os.environ.get("FILA_PAGINA", "fila.html"))
CAPTURA = os.environ.get("CAPTURA", "")
NAVEGADOR = None


def setUpModule():
    global NAVEGADOR
    opcoes = webdriver.ChromeOptions()
    opcoes.binary_location = "/usr/bin/chromium"
    for opcao in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1100",
                  "--disable-dev-shm-usage"):
        opcoes.add_argument(opcao)
    opcoes.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    NAVEGADOR = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opcoes)


def tearDownModule():
    if NAVEGADOR:
        NAVEGADOR.quit()


def contraste(a, b):
    def luminancia(cor):
        canais = [int(c) / 255 for c in cor[cor.index("(") + 1:cor.index(")")].split(",")[:3]]
        lineares = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in canais]
        return 0.2126 * lineares[0] + 0.7152 * lineares[1] + 0.0722 * lineares[2]
    claro, escuro = sorted((luminancia(a), luminancia(b)), reverse=True)
    return (claro + 0.05) / (escuro + 0.05)


class Pagina(unittest.TestCase):
    def setUp(self):
        NAVEGADOR.get("file://" + PAGINA)
        WebDriverWait(NAVEGADOR, 10).until(
            lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))

    def tearDown(self):
        erros = [r for r in NAVEGADOR.get_log("browser") if r["level"] == "SEVERE"]
        self.assertEqual(erros, [])

    def js(self, script, *args):
        return NAVEGADOR.execute_script(script, *args)

    def digita(self, *linhas):
        campo = NAVEGADOR.find_element(By.ID, "comando")
        for linha in linhas:
            campo.send_keys(linha, Keys.ENTER)

    def texto(self, ident):
        return self.js(f"return document.getElementById('{ident}').textContent")

    def arvore(self):
        """The tree's nodes as [position, priority, name], in the SVG's order."""
        return self.js("""return [...document.querySelectorAll('#arvore g.no')].map(g =>
            [Number(g.dataset.posicao), Number(g.dataset.prioridade), g.dataset.nome])""")

    def test_os_roteiros_do_console(self):
        """Through the console's loop in the page: what fila_triagem prints."""
        for nome, roteiro, saida, erros, _ in ROTEIROS:
            with self.subTest(nome):
                self.js("fila.recomeca()")
                feito = self.js("return fila.rodaBytes(arguments[0])",
                                list(roteiro.encode(errors="surrogateescape")))
                self.assertEqual(bytes(feito["saida"]).decode(errors="surrogateescape"), saida)
                self.assertEqual(bytes(feito["erros"]).decode(errors="surrogateescape"), erros)

    def test_linha_de_comando_e_o_seu_historico(self):
        self.assertEqual(self.js("return document.activeElement.id"), "comando")
        self.digita("insere 5 Ana", "xyz")
        self.assertEqual(self.texto("recusa"),
                         "fila_triagem: line 2: unknown command 'xyz'; ajuda lists them\n")
        campo = NAVEGADOR.find_element(By.ID, "comando")
        campo.send_keys(Keys.ARROW_UP)
        self.assertEqual(campo.get_attribute("value"), "xyz")
        campo.send_keys(Keys.ARROW_UP)
        self.assertEqual(campo.get_attribute("value"), "insere 5 Ana")
        campo.send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.assertEqual(campo.get_attribute("value"), "")
        self.digita("consulta")
        self.assertEqual(self.texto("saida"), "Prio: 5 \tNome: Ana\n")
        self.assertEqual(self.texto("recusa"), "")

    def test_a_demonstracao_heap_e_arvore(self):
        primeira, segunda = transcricao_da_demonstracao()
        self.digita("insere 1 Tuvek", "insere 2 Rasomi", "insere 5 Dolvet", "insere 8 Oprun",
                    "insere 6 Welmur", "insere 4 Yaz", "heap")
        self.assertEqual(self.texto("saida"), primeira)
        self.digita("insere 9 Teste", "heap")
        self.assertEqual(self.texto("saida"), segunda)
        linhas = segunda.splitlines()
        esperado = [[k, int(l.split("Prio: ")[1].split()[0]), l.split("Nome: ")[1]]
                    for k, l in enumerate(linhas)]
        self.assertEqual(self.arvore(), esperado)
        arestas = self.js("""return [...document.querySelectorAll('#arvore line.aresta')].map(l =>
            [Number(l.dataset.pai), Number(l.dataset.filho)])""")
        self.assertEqual(sorted(arestas), [[(k - 1) // 2, k] for k in range(1, len(linhas))])
        self.assertEqual(self.texto("ordem"), "".join(
            f"{i}) Prio: {p} \tNome: {n}\n" for i, (p, n) in enumerate(
                [(9, "Teste"), (8, "Oprun"), (6, "Welmur"), (5, "Dolvet"), (4, "Yaz"),
                 (2, "Rasomi"), (1, "Tuvek")])))
        self.assertIn("[0] 9 Teste\n", self.texto("arvore-texto"))
        celulas = self.js("return [...document.querySelectorAll('#array li')].map(l => l.textContent)")
        self.assertEqual(len(celulas), 100)
        self.assertEqual(celulas[:2] + celulas[7:8], ["0: 9 Teste", "1: 6 Welmur", "7"])
        if CAPTURA:
            NAVEGADOR.find_element(By.ID, "demonstracao").click()
            self.digita("insere 9 Ana")
            NAVEGADOR.find_element(By.ID, "passo").click()
            NAVEGADOR.save_screenshot(CAPTURA)

    def passos_na_tela(self):
        """Each move as the page shows it, Step by Step."""
        vistos = [self.arvore()]
        while NAVEGADOR.find_element(By.ID, "passo").is_enabled():
            NAVEGADOR.find_element(By.ID, "passo").click()
            vistos.append(self.arvore())
        return [[[p, n] for _, p, n in estado] for estado in vistos]

    def test_sobe_passando_o_pai_igual(self):
        self.digita("insere 5 A", "insere 3 C", "insere 5 B")
        esperado = [[[5, "A"], [3, "C"], [5, "B"]], [[5, "B"], [3, "C"], [5, "A"]]]
        self.assertEqual(self.js("return fila.passos()"), esperado)
        self.assertEqual(self.passos_na_tela(), esperado)

    def test_desce_abaixo_do_esquerdo_de_dois_filhos_iguais(self):
        self.digita("insere 9 X", "insere 5 L", "insere 5 R", "insere 1 Z", "insere 0 W", "retira")
        esperado = [[[0, "W"], [5, "L"], [5, "R"], [1, "Z"]],
                    [[5, "L"], [0, "W"], [5, "R"], [1, "Z"]],
                    [[5, "L"], [1, "Z"], [5, "R"], [0, "W"]]]
        self.assertEqual(self.js("return fila.passos()"), esperado)
        self.assertEqual(self.passos_na_tela(), esperado)
        self.assertEqual(self.js("return fila.array()"), esperado[-1])

    def test_sem_movimento_com_menos_movimento(self):
        self.js("""window.matchMedia = () => ({matches: true})""")
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
        NAVEGADOR.find_element(By.ID, "toca").click()
        self.assertEqual(self.texto("onde"), "move 2 of 2")
        self.assertEqual(self.arvore()[0][2], "D")

    def test_volta_avanca_e_recusa_sem_mudanca(self):
        self.digita("insere 1 A", "insere 2 B", "retira")
        svg = self.js("return document.getElementById('arvore').outerHTML")
        self.digita("insere 5x Q", "remove Zé")
        self.assertEqual(self.js("return document.getElementById('arvore').outerHTML"), svg)
        volta, avanca = (NAVEGADOR.find_element(By.ID, i) for i in ("volta", "avanca"))
        estados = []
        for botao in (volta, volta, volta, avanca, avanca, avanca):
            botao.send_keys(Keys.ENTER)
            estados.append(self.js("return fila.array()"))
        self.assertEqual(estados, [[[2, "B"], [1, "A"]], [[1, "A"]], [], [[1, "A"]],
                                   [[2, "B"], [1, "A"]], [[1, "A"]]])
        self.assertFalse(avanca.is_enabled())

    def test_cores_com_contraste_aa(self):
        self.digita("insere 1 A", "insere 2 B", "xyz")
        pares = self.js("""
            const cor = (e) => getComputedStyle(e).color;
            const fundo = (e) => { for (; e; e = e.parentElement) {
                const c = getComputedStyle(e).backgroundColor;
                if (c !== 'rgba(0, 0, 0, 0)') return c; } return 'rgb(255, 255, 255)'; };
            const svg = (e, p) => getComputedStyle(e)[p];
            return [...document.querySelectorAll('p, pre, button, label, h1, h2, li, summary')]
                .filter(e => e.textContent.trim())
                .map(e => [e.tagName + '#' + e.id, cor(e), fundo(e)])
                .concat([...document.querySelectorAll('#arvore g.no')].map(g =>
                    ['no', svg(g.querySelector('text'), 'fill'), svg(g.querySelector('rect'), 'fill')]));""")
        for nome, cor, fundo in pares:
            with self.subTest(nome):
                self.assertGreaterEqual(contraste(cor, fundo), 4.5, (cor, fundo))


if __name__ == "__main__":
    unittest.main()

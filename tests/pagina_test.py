# SPDX-License-Identifier: MIT
"""The page, fila.html, opened from disk in headless Chromium through
Selenium and chromedriver: the console's table of scripts gives there what
fila_triagem gives, the demonstration's heap and tree, the moves of a
change as the module reports them, with their words, back and forward
with each state's output, line numbers, pasted scripts, memory that stays
flat, a trap recovered from, legibility measured from the rendered page at
several sizes, zooms and both colour schemes, axe-core's checks, the
keyboard, the colours, and no error logged.

Environment: FILA_PAGINA (the page), DADOS (the expected outputs), FILA_TRIAGEM
(the console, to run what the page saves and to write journals), AXE
(axe-core's axe.min.js; node_modules' by default), CAPTURA (a folder to
save the documentation's screenshots in, if set).
    python3 tests/pagina_test.py [-v]
"""

import base64
import hashlib
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from triagem_test import (COMANDOS, ROTEIROS, insercoes_da_demonstracao,  # noqa: E402
                          linhas_da_transcricao, transcricao_da_demonstracao)

PAGINA = os.path.abspath(os.environ.get("FILA_PAGINA", "fila.html"))
if __name__ == "__main__" and not os.path.isfile(PAGINA):
    sys.exit(f"pagina_test.py: no page at {PAGINA}: set FILA_PAGINA to the fila.html to test")
CAPTURA = os.environ.get("CAPTURA", "")
AXE = os.environ.get("AXE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                         "node_modules", "axe-core", "axe.min.js"))
NAVEGADOR = None
# How long a wait for the page may take before the test calls it stuck:
# long enough for any load, as only a page that never gets there reaches it.
PRAZO = 120


def setUpModule():
    global NAVEGADOR
    opcoes = webdriver.ChromeOptions()
    opcoes.binary_location = "/usr/bin/chromium"
    for opcao in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,1100",
                  "--disable-dev-shm-usage"):
        opcoes.add_argument(opcao)
    opcoes.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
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


class Base(unittest.TestCase):
    """The page freshly opened, and ways to drive and read it."""

    def setUp(self):
        NAVEGADOR.get("file://" + PAGINA)
        WebDriverWait(NAVEGADOR, PRAZO).until(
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

    def segue(self, passos, digitados=True):
        """Does each step in turn: "<id>" clicks that control, any other
        step is a line, typed or handed to fila.comando."""
        for passo in passos:
            if passo.startswith("<"):
                clica(passo.strip("<>"))
            elif digitados:
                self.digita(passo)
            else:
                self.js("fila.comando(arguments[0])", passo)

    def texto(self, ident):
        return self.js(f"return document.getElementById('{ident}').textContent")

    def arvore(self):
        """The tree's nodes as [position, priority, name], in the SVG's order."""
        return self.js("""return [...document.querySelectorAll('#arvore g.no')].map(g =>
            [Number(g.dataset.posicao), Number(g.dataset.prioridade), g.dataset.nome])""")

    def passos_na_tela(self):
        """Each move as the page shows it, Step by Step."""
        vistos = [self.arvore()]
        while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
            NAVEGADOR.find_element(By.ID, "proximo").click()
            vistos.append(self.arvore())
        return [[[p, n] for _, p, n in estado] for estado in vistos]

    def cola(self, ident, texto):
        self.js("""const campo = document.getElementById(arguments[0]);
            const dados = new DataTransfer();
            dados.setData('text/plain', arguments[1]);
            campo.focus();
            campo.dispatchEvent(new ClipboardEvent('paste', {clipboardData: dados, bubbles: true,
                                                            cancelable: true}));""", ident, texto)

    def quadro(self):
        """Waits for the next frame to be drawn, after which the tree's box
        has been scrolled to the move."""
        NAVEGADOR.execute_async_script(
            "const feito = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(feito))")

    def espera_roteiro(self):
        WebDriverWait(NAVEGADOR, PRAZO).until(
            lambda n: n.execute_script("return document.body.dataset.roteiro !== '1'"))


class Pagina(Base):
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
        self.digita(*insercoes_da_demonstracao().splitlines(), "heap")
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
        self.assertEqual(self.texto("titulo-array"), "The array: 7 patients in its 100 places")
        self.assertEqual(celulas[:2] + celulas[7:8], ["0: 9 Teste", "1: 6 Welmur", "7"])

    def test_o_cenario_da_demonstracao(self):
        """The scenario's button: fila_demo's patients in its order, then its
        seventh and its removal, each a state as if typed; the heap as
        fila_demo lists it last."""
        comandos = insercoes_da_demonstracao().splitlines() + ["insere 9 Teste", "retira"]

        def estados():
            vistos = []
            for _ in comandos:
                vistos.append(self.js("return fila.array()"))
                NAVEGADOR.find_element(By.ID, "volta").click()
            return vistos

        self.digita(*comandos)
        digitados = estados()
        self.setUp()
        NAVEGADOR.find_element(By.ID, "demonstracao").click()
        self.assertEqual(self.texto("estado"), f"state {len(comandos)} of {len(comandos)}")
        self.digita("heap")
        self.assertEqual(self.texto("saida"), "".join(linhas_da_transcricao()[22:28]))
        self.assertEqual(estados(), digitados)

    def test_sobe_passando_o_pai_igual(self):
        self.digita("insere 5 A", "insere 3 C", "insere 5 B")
        esperado = [[[5, "A"], [3, "C"], [5, "B"]], [[5, "B"], [3, "C"], [5, "A"]]]
        self.assertEqual(self.js("return fila.quadros()"), esperado)
        self.assertEqual(self.passos_na_tela(), esperado)

    def test_desce_abaixo_do_esquerdo_de_dois_filhos_iguais(self):
        self.digita("insere 9 X", "insere 5 L", "insere 5 R", "insere 1 Z", "insere 0 W", "retira")
        esperado = [[[0, "W"], [5, "L"], [5, "R"], [1, "Z"]],
                    [[5, "L"], [0, "W"], [5, "R"], [1, "Z"]],
                    [[5, "L"], [1, "Z"], [5, "R"], [0, "W"]]]
        self.assertEqual(self.js("return fila.quadros()"), esperado)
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
        fundos = set()
        for nome in ("light", "dark"):
            with self.subTest(nome):
                esquema(nome)
                fundos.add(self.js("return getComputedStyle(document.body).backgroundColor"))
                self.confere_contraste()
        tela_normal()
        self.assertEqual(len(fundos), 2, "the dark scheme is not followed")

    def confere_contraste(self):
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


def clica(ident):
    NAVEGADOR.find_element(By.ID, ident).click()


def cdp(comando, **parametros):
    return NAVEGADOR.execute_cdp_cmd(comando, parametros)


def violacoes_axe():
    """axe-core's violations on the page as it is: each rule, how many
    nodes break it, and the first three of them."""
    with open(AXE, encoding="utf-8") as f:
        NAVEGADOR.execute_script(f.read())
    return NAVEGADOR.execute_async_script("""
        const feito = arguments[arguments.length - 1];
        axe.run(document, {resultTypes: ['violations']}).then(r => feito(r.violations.map(v =>
          [v.id, v.nodes.length, v.nodes.slice(0, 3).map(n => n.target.join(' '))])));""")


def esquema(nome):
    """prefers-color-scheme as the browser reports it to the page."""
    cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": nome}])


def tela(largura, altura, zoom=1):
    """A window of largura x altura device pixels at a zoom: the page lays
    out in largura / zoom CSS pixels, as a browser zoomed in does."""
    cdp("Emulation.setDeviceMetricsOverride", width=int(largura / zoom),
        height=int(altura / zoom), deviceScaleFactor=zoom, mobile=False)


def tela_normal():
    cdp("Emulation.clearDeviceMetricsOverride")
    esquema("light")


def enche(ate, de=0):
    """Entries de to ate - 1, with names of every length, priorities of
    every width and ties, through the page's own command path."""
    NAVEGADOR.execute_script("""
        for (let i = arguments[1]; i < arguments[0]; i++) {
          const nome = ('Paciente' + i + 'xyzwvutsrqponmlkjih').slice(0, 1 + (i * 7) % 29);
          const prio = i % 5 === 0 ? -2147483648 + i : (i * 37) % 13;
          fila.comando('insere ' + prio + ' ' + nome);
        }""", ate, de)


class Comportamento(Base):
    """What a user types: scripts pasted, history's output and numbers."""

    def test_colar_varias_linhas_roda_um_roteiro(self):
        casos = [
            ("two lines", "comando", "insere 5 Ana\ninsere 3 Bo", [[5, "Ana"], [3, "Bo"]], "", ""),
            ("CR LF ends", "comando", "insere 5 Ana\r\ninsere 3 Bo\r\n", [[5, "Ana"], [3, "Bo"]], "", ""),
            ("a CR in a value", "comando", "insere 5 A\rB", [],
             "fila_triagem: line 1: name holds a control character\n", ""),
            ("a CR pasted in the name", "nome", "A\rB", [],
             "fila_triagem: line 1: name holds a control character\n", ""),
            ("refusals numbered, every one shown", "comando", "insere 5 Ana\nxyz\n\nabc", [[5, "Ana"]],
             "fila_triagem: line 2: unknown command 'xyz'; ajuda lists them\n"
             "fila_triagem: line 4: unknown command 'abc'; ajuda lists them\n", ""),
            ("one line is not a script", "comando", "insere 5 Ana", [], "", ""),
            ("sai ends the script", "comando", "insere 1 A\nsai\ninsere 2 B\ninsere 3 C", [[1, "A"]], "",
             "The 2 lines after it in the script were not run."),
            ("sai before one line", "comando", "sai\ninsere 2 B", [], "", "The 1 line after it in the script was not run."),
        ]
        for nome, campo, texto, array, recusa, aviso in casos:
            with self.subTest(nome):
                self.setUp()
                self.js("document.getElementById('velocidade').value = 10")
                self.cola(campo, texto)
                self.espera_roteiro()
                self.assertEqual(self.js("return fila.array()"), array)
                self.assertEqual(self.texto("recusa"), recusa)
                self.assertIn(aviso, self.texto("aviso"))
                self.assertEqual(NAVEGADOR.find_element(By.ID, "comando").get_attribute("value"), "")

    def test_colar_no_meio_do_texto(self):
        self.js("""const c = document.getElementById('comando');
            c.value = 'insere 7 Z'; c.setSelectionRange(c.value.length, c.value.length);""")
        self.cola("comando", "a\ninsere 3 Bo")
        self.espera_roteiro()
        self.assertEqual(self.js("return fila.array()"), [[7, "Za"], [3, "Bo"]])
        self.assertEqual(NAVEGADOR.find_element(By.ID, "comando").get_attribute("value"), "")
        self.js("""const c = document.getElementById('nome');
            c.value = 'AnaBia'; c.setSelectionRange(3, 3);""")
        self.cola("nome", "\r")
        self.assertEqual(self.texto("recusa"), "fila_triagem: line 3: name holds a control character\n")
        self.assertEqual(NAVEGADOR.find_element(By.ID, "nome").get_attribute("value"), "")

    def test_um_comando_durante_um_roteiro_espera_o_resto(self):
        insere = lambda: NAVEGADOR.find_element(By.CSS_SELECTOR, "[data-verbo=insere]").click()
        for nome, age in [("typed", lambda: self.digita("abc")),
                          ("retira", lambda: clica("retira")), ("insere", insere),
                          ("another script", lambda: self.cola("comando", "abc\ninsere 0 Z")),
                          ("the demonstration", lambda: clica("demonstracao")), ("empty", lambda: clica("esvazia")),
                          ("back", lambda: clica("volta"))]:
            with self.subTest(nome):
                self.setUp()
                self.js("document.getElementById('velocidade').value = 1")
                self.cola("comando", "insere 1 A\ninsere 2 B\ninsere 3 C\nxyz")
                self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"]])
                age()
                self.assertEqual(self.js("return document.body.dataset.roteiro"), "")
                if nome == "typed":
                    self.assertEqual(self.texto("recusa"),
                                     "fila_triagem: line 5: unknown command 'abc'; ajuda lists them\n")
                    self.assertEqual(self.js("return fila.array()"), [[3, "C"], [1, "A"], [2, "B"]])
                elif nome == "another script":
                    self.espera_roteiro()
                    self.assertEqual(self.texto("recusa"),
                                     "fila_triagem: line 5: unknown command 'abc'; ajuda lists them\n")
                    self.assertEqual(self.js("return fila.array()"), [[3, "C"], [1, "A"], [2, "B"], [0, "Z"]])
                    self.assertEqual(self.texto("estado"), "state 4 of 4")
                elif nome == "insere":
                    self.assertEqual(self.js("return fila.array()"), [[5, "Ana"], [3, "C"], [2, "B"], [1, "A"]])
                elif nome == "retira":
                    self.assertEqual(self.texto("saida"), "Prio: 3 \tNome: C\n")
                elif nome == "back":
                    self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"]])
                    self.assertEqual(self.texto("estado"), "state 2 of 3")
                    self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"]])

    def test_roteiro_colado_anima_cada_linha_por_sua_vez(self):
        self.js("document.getElementById('velocidade').value = 10")
        # Paused as it is pasted, whatever the machine's pace: B's rise is
        # being played, and C waits for it.
        self.cola("comando", "insere 1 A\ninsere 2 B\ninsere 3 C")
        self.js("document.getElementById('toca').click()")
        self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"]])
        self.assertEqual(self.texto("onde"), "move 0 of 1")
        clica("toca")
        self.espera_roteiro()
        self.assertEqual(self.js("return fila.array()"), [[3, "C"], [1, "A"], [2, "B"]])
        self.assertEqual(self.texto("estado"), "state 3 of 3")

    def test_sai_digitado_e_explicado(self):
        self.digita("insere 1 A", "sai", "insere 2 B")
        self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"]])
        self.digita("sai")
        self.assertIn("sai ends fila_triagem; on this page it ends only the script", self.texto("aviso"))
        self.assertIn("sai", self.texto("saida") + NAVEGADOR.find_element(By.CLASS_NAME, "nota").text)

    def test_volta_e_avanca_mostram_a_saida_de_cada_estado(self):
        self.digita("insere 5 Ana", "insere 7 Bo", "retira", "heap", "retira", "insere 1 Cy")
        esperado = [("volta", "Prio: 5 \tNome: Ana\n"), ("volta", "Prio: 7 \tNome: Bo\n"), ("volta", ""),
                    ("volta", ""), ("volta", ""), ("avanca", ""), ("avanca", ""),
                    ("avanca", "Prio: 7 \tNome: Bo\n"), ("avanca", "Prio: 5 \tNome: Ana\n"), ("avanca", "")]
        vistos = []
        for botao, _ in esperado:
            clica(botao)
            vistos.append((botao, self.texto("saida")))
        self.assertEqual(vistos, esperado)

    def test_linhas_numeradas_como_digitadas(self):
        casos = [
            ("after Back and Forward", ["foo", "insere 5 A", "insere 6 B", "<volta>", "<avanca>", "bar"], 4),
            ("an empty line counts", ["", "bar"], 2),
            # Emptied, a queue counts a line for each patient taken out,
            # as the remove lines that a saved script holds it as.
            ("after an emptied queue", ["insere 1 A", "<esvazia>", "bar"], 3),
            ("after an emptied queue of two", ["insere 1 A", "insere 2 B", "<esvazia>", "bar"], 5),
            ("after Back to the start", ["insere 1 A", "xyz", "<volta>", "bar"], 3),
            ("after going back across an emptied queue",
             ["insere 1 A", "<esvazia>", "insere 2 B", "insere 3 C", "<volta>", "<volta>", "<volta>", "bar"], 5),
        ]
        for nome, passos, linha in casos:
            with self.subTest(nome):
                self.setUp()
                self.segue(passos)
                self.assertEqual(self.texto("recusa"),
                                 f"fila_triagem: line {linha}: unknown command 'bar'; ajuda lists them\n")

    def test_volta_atraves_de_uma_fila_esvaziada(self):
        self.digita("insere 1 A", "insere 2 B")
        clica("esvazia")
        self.digita("insere 3 C")
        vistos = []
        for botao in ("volta", "volta", "volta", "avanca", "avanca", "avanca"):
            clica(botao)
            vistos.append((self.texto("estado"), self.js("return fila.array()")))
        self.assertEqual(vistos, [("state 3 of 4", []), ("state 2 of 4", [[2, "B"], [1, "A"]]),
                                  ("state 1 of 4", [[1, "A"]]), ("state 2 of 4", [[2, "B"], [1, "A"]]),
                                  ("state 3 of 4", []), ("state 4 of 4", [[3, "C"]])])

    def test_um_comando_apos_voltar_descarta_os_estados_adiante(self):
        self.digita("insere 1 A", "insere 2 B", "insere 3 C")
        clica("volta")
        clica("volta")
        self.digita("insere 9 Z")
        self.assertEqual(self.texto("estado"), "state 2 of 2")
        self.assertFalse(NAVEGADOR.find_element(By.ID, "avanca").is_enabled())
        clica("volta")
        self.assertEqual(self.js("return fila.array()"), [[1, "A"]])

    def test_esvaziar_uma_fila_vazia_nao_faz_estado(self):
        clica("esvazia")
        self.assertEqual(self.texto("estado"), "state 0 of 0")
        self.digita("insere 1 A", "retira")
        clica("esvazia")
        self.assertEqual(self.texto("estado"), "state 2 of 2")
        self.digita("insere 1 A")
        clica("esvazia")
        self.assertEqual((self.texto("estado"), self.js("return fila.array()")), ("state 4 of 4", []))

    def test_a_resposta_so_com_o_que_mostrar(self):
        """The answer's box is shown for output, a refusal or a notice, and
        hidden after a line that prints nothing."""
        casos = [("insere 5 A", True), ("consulta", False), ("insere 3 B", True), ("xyz", False),
                 ("insere 1 C", True), ("sai", False), ("insere 2 D", True)]
        vistos = []
        for linha, _ in casos:
            self.digita(linha)
            vistos.append((linha, self.js("return document.getElementById('resposta').hidden")))
        self.assertEqual(vistos, casos)

    def test_nome_com_bom_no_inicio(self):
        self.digita("insere 5 \ufeffAna")
        self.assertEqual(self.arvore(), [[0, 5, "\ufeffAna"]])
        self.assertEqual(self.js("return document.querySelector('#arvore g.no text.nome').textContent"),
                         "\ufeffAna")
        self.assertEqual(self.js("return document.querySelector('#array li').textContent"), "0: 5 \ufeffAna")
        self.assertEqual(self.texto("ordem"), "0) Prio: 5 \tNome: \ufeffAna\n")

    def test_ao_carregar(self):
        """The buttons' states and the state's words before anything is done."""
        ativos = self.js("""return ['retira', 'demonstracao', 'esvazia', 'volta', 'avanca', 'proximo', 'toca',
            'pula'].map(i => [i, !document.getElementById(i).disabled])""")
        self.assertEqual(dict(ativos), {"retira": True, "demonstracao": True, "esvazia": True, "volta": False,
                                        "avanca": False, "proximo": False, "toca": False, "pula": False})
        self.assertEqual((self.texto("estado"), self.texto("onde"), self.texto("saida")), ("state 0 of 0", "", ""))

    def test_botoes(self):
        """Each button does what it says, from the keyboard too."""
        casos = [
            ("retira", ["insere 5 A", "insere 7 B"], ["retira"], [[5, "A"]], "Prio: 7 \tNome: B\n"),
            # The demonstration's own scenario: its array after the removal.
            ("the demonstration", ["insere 99 Z"], ["demonstracao"],
             [[int(l.split("Prio: ")[1].split()[0]), l.split("Nome: ")[1].rstrip("\n")]
              for l in linhas_da_transcricao()[22:28]],
             "Prio: 9 \tNome: Teste\n"),
            ("empty", ["insere 5 A"], ["esvazia"], [], ""),
            ("empty during a move", ["insere 5 A", "insere 7 B"], ["esvazia"], [], ""),
            ("empty after an answer", ["insere 5 A", "consulta"], ["esvazia"], [], ""),
        ]
        for nome, linhas, botoes, array, saida in casos:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                for b in botoes:
                    NAVEGADOR.find_element(By.ID, b).send_keys(Keys.ENTER)
                self.assertEqual(self.js("return fila.array()"), array)
                self.assertEqual(self.texto("saida"), saida)
                self.assertEqual(self.texto("onde"), "", "moves left to play")

    def test_botoes_dos_comandos(self):
        """A button for each command of the console that changes the
        queue: one that takes no word first among the other controls, one
        that takes words in the form of the two fields, the first of them
        the form's default; the command line's example is its line."""
        mudam = [c for c in COMANDOS if c["muda"] == "1"]
        soltos = [c["palavra"] for c in mudam if not c["argumentos"]]
        self.assertIn("retira", soltos)
        self.assertEqual(self.js("""return [...document.querySelectorAll('#botoes button')].map(b =>
            [b.id, b.type, b.textContent])""")[:len(soltos) + 1],
                         [[p, "button", p] for p in soltos] +
                         [["demonstracao", "button", "The demonstration's scenario"]])
        com_campos = [c["palavra"] for c in mudam if c["argumentos"]]
        self.assertEqual(com_campos[:1], ["insere"])
        self.assertEqual(self.js("""return [...document.querySelectorAll('#curta button')].map(b =>
            [b.dataset.verbo, b.type, b.textContent])"""),
                         [[p, "submit" if k == 0 else "button", p] for k, p in enumerate(com_campos)])
        self.assertEqual(self.js("return document.getElementById('comando').placeholder"), "insere 5 Ana")

    def test_formulario_curto(self):
        prioridade, nome = (NAVEGADOR.find_element(By.ID, i) for i in ("prioridade", "nome"))
        casos = [
            ("Enter in the name runs insere", "7", "Zé", lambda: nome.send_keys(Keys.ENTER), [[7, "Zé"]]),
            ("Enter in the priority runs insere", "3", "Bo", lambda: prioridade.send_keys(Keys.ENTER),
             [[7, "Zé"], [3, "Bo"]]),
            ("altera", "9", "Bo", lambda: NAVEGADOR.find_element(
                By.CSS_SELECTOR, "[data-verbo=altera]").click(), [[9, "Bo"], [7, "Zé"]]),
            ("remove", "0", "Zé", lambda: NAVEGADOR.find_element(
                By.CSS_SELECTOR, "[data-verbo=remove]").click(), [[9, "Bo"]]),
            ("insere", "-4", "Cy", lambda: NAVEGADOR.find_element(
                By.CSS_SELECTOR, "[data-verbo=insere]").click(), [[9, "Bo"], [-4, "Cy"]]),
        ]
        for caso, p, n, age, array in casos:
            with self.subTest(caso):
                for campo, valor in ((prioridade, p), (nome, n)):
                    campo.clear()
                    campo.send_keys(valor)
                age()
                self.assertEqual(self.js("return fila.array()"), array)

    def test_historico_para_no_mais_antigo(self):
        self.digita("insere 1 A", "tamanho")
        campo = NAVEGADOR.find_element(By.ID, "comando")
        for _ in range(4):
            campo.send_keys(Keys.ARROW_UP)
        self.assertEqual(campo.get_attribute("value"), "insere 1 A")
        campo.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(campo.get_attribute("value"), "tamanho")


class Passos(Base):
    """The moves are the module's own steps, with the words of the
    comparison that made each one."""

    # (name, lines, the module's reports of the last line as [kind, a, b,
    # prio_a, prio_b], the states shown, each state's words). Kinds:
    # 1 start rising, 2 rises, 3 stays below its parent, 4 start sinking,
    # 5 the two children compared, 6 sinks, 7 stays above its child.
    CASOS = [
        ("identical entries on the path",
         ["insere 9 Z", "insere 5 A", "insere 1 C", "insere 5 A", "insere 1 D", "insere 1 E", "insere 1 F",
          "insere 6 N"],
         [[1, 7, 7, 6, 6], [2, 7, 3, 6, 5], [2, 3, 1, 6, 5], [3, 1, 0, 6, 9]],
         [[[9, "Z"], [5, "A"], [1, "F"], [5, "A"], [1, "D"], [1, "C"], [1, "E"], [6, "N"]],
          [[9, "Z"], [5, "A"], [1, "F"], [6, "N"], [1, "D"], [1, "C"], [1, "E"], [5, "A"]],
          [[9, "Z"], [6, "N"], [1, "F"], [5, "A"], [1, "D"], [1, "C"], [1, "E"], [5, "A"]]],
         ["N (6) starts at [7].", "It rises past its parent [3] A: 5 < 6.",
          "It rises past its parent [1] A: 5 < 6. It stays below its parent [0] Z: 9 > 6, "
          "a strictly larger parent."]),
        ("a rise past an identical parent", ["insere 5 A", "insere 5 A"],
         [[1, 1, 1, 5, 5], [2, 1, 0, 5, 5]],
         [[[5, "A"], [5, "A"]], [[5, "A"], [5, "A"]]],
         ["A (5) starts at [1].",
          "It rises past its parent [0] A: 5 = 5, and an equal parent is passed. It is at the root."]),
        ("a sink below the left of two identical children",
         ["insere 9 X", "insere 5 L", "insere 5 L", "insere 1 Z", "insere 0 W", "retira"],
         [[4, 0, 0, 0, 0], [5, 1, 2, 5, 5], [6, 0, 1, 0, 5], [6, 1, 3, 0, 1]],
         [[[0, "W"], [5, "L"], [5, "L"], [1, "Z"]], [[5, "L"], [0, "W"], [5, "L"], [1, "Z"]],
          [[5, "L"], [1, "Z"], [5, "L"], [0, "W"]]],
         ["W (0) starts at [0].",
          "It sinks below the larger child [1] L (the left one on a tie, [1]: 5 = 5): 5 > 0.",
          "It sinks below the larger child [3] Z, the only one: 1 > 0. It has no child here."]),
        ("a sink below the right child, strictly larger",
         ["insere 9 X", "insere 4 L", "insere 6 R", "insere 1 Z", "retira"],
         [[4, 0, 0, 1, 1], [5, 1, 2, 4, 6], [6, 0, 2, 1, 6]],
         [[[1, "Z"], [4, "L"], [6, "R"]], [[6, "R"], [4, "L"], [1, "Z"]]],
         ["Z (1) starts at [0].",
          "It sinks below the larger child [2] R (the right one, [2]: 6 > 4): 6 > 1. It has no child here."]),
        ("a sink below the left child, strictly larger",
         ["insere 9 X", "insere 6 L", "insere 4 R", "insere 1 Z", "retira"],
         [[4, 0, 0, 1, 1], [5, 1, 2, 6, 4], [6, 0, 1, 1, 6]],
         [[[1, "Z"], [6, "L"], [4, "R"]], [[6, "L"], [1, "Z"], [4, "R"]]],
         ["Z (1) starts at [0].",
          "It sinks below the larger child [1] L (the left one, [1]: 6 > 4): 6 > 1. It has no child here."]),
        ("an altered entry stays below its larger parent, then sinks",
         ["insere 9 A", "insere 5 B", "insere 4 C", "insere 3 D", "altera 1 B"],
         [[3, 1, 0, 1, 9], [4, 1, 1, 1, 1], [6, 1, 3, 1, 3]],
         [[[9, "A"], [1, "B"], [4, "C"], [3, "D"]], [[9, "A"], [3, "D"], [4, "C"], [1, "B"]]],
         ["B (1) starts at [1]. It stays below its parent [0] A: 9 > 1, a strictly larger parent.",
          "It sinks below the larger child [3] D, the only one: 3 > 1. It has no child here."]),
    ]

    # Changes that make no move, with the words shown for them.
    SEM_MOVIMENTO = [
        ("a stop above an equal child", ["insere 10 K", "insere 5 L", "insere 5 M", "retira"],
         [[4, 0, 0, 5, 5], [7, 0, 1, 5, 5]],
         "M (5) starts at [0]. It stays above the larger child [1] L, the only one: 5 = 5, not strictly smaller."),
        ("a stop above the left of two equal children", ["insere 9 X", "insere 3 A", "insere 3 B", "altera 5 X"],
         [[4, 0, 0, 5, 5], [5, 1, 2, 3, 3], [7, 0, 1, 5, 3]],
         "X (5) starts at [0]. It stays above the larger child [1] A (the left one on a tie, [1]: 3 = 3): "
         "5 > 3, not strictly smaller."),
        ("an altered entry stays between its parent and its child",
         ["insere 9 A", "insere 5 B", "insere 4 C", "insere 3 D", "altera 4 B"],
         [[3, 1, 0, 4, 9], [4, 1, 1, 4, 4], [7, 1, 3, 4, 3]],
         "B (4) starts at [1]. It stays below its parent [0] A: 9 > 4, a strictly larger parent. "
         "It stays above the larger child [3] D, the only one: 4 > 3, not strictly smaller."),
        ("the first entry", ["insere 3 A"], [[1, 0, 0, 3, 3]], "A (3) starts at [0]. It is at the root."),
        ("the last entry taken out", ["insere 3 A", "insere 1 B", "remove B"], [], ""),
    ]

    def test_passos_do_modulo_e_suas_palavras(self):
        for nome, linhas, relatos, estados, palavras in self.CASOS:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                self.assertEqual(self.js("return fila.relatosDoModulo()"), relatos)
                self.assertEqual(self.js("return fila.quadros()"), estados)
                self.assertEqual(self.js("return fila.palavras()"), palavras)
                # On screen, Step by Step: the same states, the words, the moving node.
                vistos = [(self.arvore(), self.texto("porque"), self.movendo())]
                while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
                    clica("proximo")
                    vistos.append((self.arvore(), self.texto("porque"), self.movendo()))
                self.assertEqual([[[p, n] for _, p, n in a] for a, _, _ in vistos], estados)
                self.assertEqual([w for _, w, _ in vistos], palavras)
                movimentos = (TIPO["sobe"], TIPO["desce"])
                caminho = [r[1] for r in relatos[:1]] + [r[2] for r in relatos if r[0] in movimentos]
                self.assertEqual([m for _, _, m in vistos], [[k, k] for k in caminho])

    def movendo(self):
        """The positions of the highlighted node and cell."""
        return self.js("""return [[...document.querySelectorAll('#arvore g.no.movendo')].map(g =>
                Number(g.dataset.posicao)),
            [...document.querySelectorAll('#array li.movendo')].map(l =>
                [...l.parentNode.children].indexOf(l))].flat()""")

    # The module's reports alone, for walks the cases above do not take:
    # long enough to be read two levels a turn, on fifteen entries inserted
    # from 15 down to 1 (A to O), each at its own slot, where the reports are
    # those of a walk one level a turn and end at the first comparison that
    # stops it; and a stop above a right child, strictly larger than the left.
    QUINZE = [f"insere {15 - i} {chr(ord('A') + i)}" for i in range(15)]
    RELATOS = [
        ("a removal down to the fourth level", QUINZE + ["retira"],
         [[4, 0, 0, 1, 1], [5, 1, 2, 14, 13], [6, 0, 1, 1, 14], [5, 3, 4, 12, 11],
          [6, 1, 3, 1, 12], [5, 7, 8, 8, 7], [6, 3, 7, 1, 8]]),
        ("an alteration that stops on the second level of a turn", QUINZE + ["altera 9 A"],
         [[4, 0, 0, 9, 9], [5, 1, 2, 14, 13], [6, 0, 1, 9, 14], [5, 3, 4, 12, 11],
          [6, 1, 3, 9, 12], [5, 7, 8, 8, 7], [7, 3, 7, 9, 8]]),
        ("a stop above the right child", ["insere 9 X", "insere 4 L", "insere 6 R", "altera 7 X"],
         [[4, 0, 0, 7, 7], [5, 1, 2, 4, 6], [7, 0, 2, 7, 6]]),
    ]

    def test_relatos_de_descidas_longas_e_a_direita(self):
        for nome, linhas, relatos in self.RELATOS:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                self.assertEqual(self.js("return fila.relatosDoModulo()"), relatos)

    def test_mudancas_sem_movimento(self):
        for nome, linhas, relatos, palavras in self.SEM_MOVIMENTO:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                self.assertEqual(self.js("return fila.relatosDoModulo()"), relatos)
                self.assertEqual(self.js("return fila.quadros()"), [])
                self.assertEqual(self.texto("porque"), palavras)
                self.assertFalse(NAVEGADOR.find_element(By.ID, "toca").is_enabled())

    def test_a_listagem_em_ordem_nao_conta_como_passos(self):
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "lista")
        self.assertEqual(self.js("return fila.relatosDoModulo()"), [])

    def test_uma_listagem_mantem_o_desenho(self):
        """A line that changes nothing drawn keeps the tree's elements as
        they were; a change writes only the nodes whose entry changed."""
        self.digita("insere 2 A", "insere 1 B")
        # (lines, the nodes written, and whether an edge is: only a new one)
        for linhas, mudados, aresta in [(["lista", "heap", "consulta", "xyz"], [], False),
                                        (["insere 0 C"], ["2"], True), (["altera 3 B"], ["1"], False)]:
            with self.subTest(linhas):
                self.js("""window.mudados = new Set();
                    window.observador = new MutationObserver((ms) => ms.forEach((m) => {
                      const e = m.target.nodeType === 1 ? m.target : m.target.parentNode;
                      const g = e.closest('g.no'), li = e.closest('#array li');
                      if (g) mudados.add(g.dataset.posicao);
                      if (li && m.type !== 'attributes') mudados.add('cell ' + [...li.parentNode.children].indexOf(li));
                      if (e.closest('#ordem')) mudados.add('order');
                      if (e.closest('line')) mudados.add('edge');
                      if (e.closest('#visao circle')) mudados.add('dot ' + e.dataset.posicao);
                      if (m.target.id === 'arvore' && m.type === 'attributes') mudados.add('size'); }));
                    for (const id of ['arvore', 'array', 'ordem', 'visao'])
                      observador.observe(document.getElementById(id),
                        {subtree: true, childList: true, characterData: true, attributes: true});""")
                self.digita(*linhas)
                self.assertEqual(self.js("observador.disconnect(); return [...mudados].sort()"),
                                 sorted(mudados + [f"cell {k}" for k in mudados] + [f"dot {k}" for k in mudados] +
                                        (["order"] if mudados else []) +
                                        (["edge"] if aresta else [])))
                self.assertEqual(self.js("return document.querySelectorAll('#arvore [data-posicao]').length"),
                                 len(self.js("return fila.array()")))
        # B's rise, at its first move, then at its last: a move changes
        # the tree, not the calling order.
        self.assertEqual(self.arvore(), [[0, 2, "A"], [1, 3, "B"], [2, 0, "C"]])
        self.js("""window.ordemMudou = false;
            new MutationObserver(() => { ordemMudou = true; }).observe(document.getElementById('ordem'),
              {subtree: true, childList: true, characterData: true});""")
        clica("pula")
        self.assertFalse(self.js("return ordemMudou"))
        self.assertEqual(self.arvore(), [[0, 3, "B"], [1, 2, "A"], [2, 0, "C"]])

    def test_toca_pausa_e_velocidade(self):
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D", "insere 5 E", "insere 6 F",
                    "insere 7 G", "insere 8 H")
        self.assertEqual(self.texto("onde"), "move 0 of 3")
        self.js("document.getElementById('velocidade').value = 10")
        clica("toca")
        self.assertEqual(self.texto("toca"), "Pause")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: self.texto("onde") == "move 3 of 3")
        self.assertEqual(self.texto("toca"), "Play")
        # Pause holds the move shown.
        self.digita("insere 9 I")
        self.js("document.getElementById('velocidade').value = 1")
        clica("toca")
        clica("toca")
        self.assertEqual(self.texto("toca"), "Play")
        time.sleep(1.3)
        self.assertEqual(self.texto("onde"), "move 0 of 3")
        # The slowest speed waits a second between moves, the fastest a tenth.
        tempos = self.js("""const p = fila.pagina; const v = document.getElementById('velocidade');
            return [1, 10].map(x => { v.value = x; return p.intervalo(); });""")
        self.assertEqual(tempos, [1000, 100])

    def test_movimento_reduzido_pedido_pelo_sistema(self):
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
        clica("toca")
        self.assertEqual((self.texto("onde"), self.texto("toca")), ("move 2 of 2", "Play"))
        # A pasted script runs through at once.
        self.cola("comando", "insere 5 E\ninsere 6 F\ninsere 7 G")
        self.assertEqual(self.js("return [document.body.dataset.roteiro, fila.array().length]"), ["", 7])
        # Nothing left to play: the tree is the queue as it is.
        self.assertEqual((self.texto("onde"), self.arvore()[0][2]), ("", "G"))
        cdp("Emulation.setEmulatedMedia", features=[])

    def test_pula(self):
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
        clica("pula")
        self.assertEqual((self.texto("onde"), self.arvore()[0][2]), ("move 2 of 2", "D"))
        self.assertFalse(NAVEGADOR.find_element(By.ID, "pula").is_enabled())

    def test_toca_do_ultimo_movimento_recomeca(self):
        """Play at the last move plays the change again from its first, at
        once; from a move in the middle it goes on from there."""
        for nome, botao, esperado in [("the last move", "pula", "move 0 of 2"),
                                      ("a middle move", "proximo", "move 1 of 2")]:
            with self.subTest(nome):
                self.setUp()
                self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
                self.js("document.getElementById('velocidade').value = 1")
                clica(botao)
                clica("toca")
                self.assertEqual((self.texto("onde"), self.texto("toca")), (esperado, "Pause"))

    def test_o_no_que_se_move_e_descrito(self):
        """The moving node is marked and named in the tree's description
        while a change is shown, the root too; no node once nothing moves."""
        movendo = """return [[...document.querySelectorAll('#arvore g.no.movendo')].map(g => g.dataset.posicao),
                             document.getElementById('arvore-descricao').textContent]"""
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
        clica("pula")
        marcados, descricao = self.js(movendo)
        self.assertEqual(marcados, ["0"])
        self.assertIn("Moving: [0] 4 D.", descricao)
        self.digita("insere 0 E")
        marcados, descricao = self.js(movendo)
        self.assertEqual(marcados, [])
        self.assertNotIn("Moving", descricao)

    def test_toca_mostra_cada_movimento(self):
        """Play shows every move in turn, none skipped."""
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D", "insere 5 E", "insere 6 F",
                    "insere 7 G", "insere 8 H")
        self.js("""window.vistos = [];
            new MutationObserver(() => vistos.push(document.getElementById('onde').textContent))
              .observe(document.getElementById('onde'), {childList: true, characterData: true, subtree: true});
            document.getElementById('velocidade').value = 10;""")
        clica("toca")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: self.texto("toca") == "Play")
        self.assertEqual(self.js("return vistos.filter((v, i, t) => v !== t[i - 1])"),
                         ["move 0 of 3", "move 1 of 3", "move 2 of 3", "move 3 of 3"])

    def test_o_que_interrompe_um_movimento_para_o_relogio(self):
        """Back, a typed command or a trap while a change plays: the clock
        stops, and what is shown is the page's new state, not the old move."""
        casos = [
            # (name, what is done, the move shown after it, the words shown after it, or None)
            ("Back", lambda: clica("volta"), "", ""),
            ("a typed command", lambda: self.digita("insere 9 E"), "move 0 of 2", None),
            ("a trap", lambda: self.js("fila.armaFalha(); fila.comando('insere 9 E')"), "", None),
        ]
        for nome, faz, onde, porque in casos:
            with self.subTest(nome):
                self.setUp()
                self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
                self.js("document.getElementById('velocidade').value = 1")
                clica("proximo")
                clica("toca")
                faz()
                self.assertEqual((self.texto("onde"), self.texto("toca")), (onde, "Play"))
                if not onde:
                    self.assertEqual([[p, n] for _, p, n in self.arvore()], self.js("return fila.array()"))
                    self.assertFalse(NAVEGADOR.find_element(By.ID, "proximo").is_enabled())
                    self.assertFalse(NAVEGADOR.find_element(By.ID, "toca").is_enabled())
                if porque is not None:
                    self.assertEqual(self.texto("porque"), porque)


class Memoria(Base):
    def medida(self):
        cdp("HeapProfiler.collectGarbage")
        return self.js("return fila.memoria()"), cdp("Runtime.getHeapUsage")["usedSize"]

    def test_memoria_plana_com_milhares_de_listagens(self):
        enche(100)
        listagem = self.js("fila.comando('heap'); return document.getElementById('saida').textContent")
        self.assertEqual(len(listagem.splitlines()), 100)
        roda = "for (let i = 0; i < arguments[0]; i++) fila.comando('heap')"
        self.js(roda, 200)
        modulo_antes, js_antes = self.medida()
        # Several times the 2 MB of output that once filled the module's memory.
        vezes = 2500
        self.js(roda, vezes)
        self.assertGreater(vezes * len(listagem.encode()), 3 * 2 ** 21)
        modulo_depois, js_depois = self.medida()
        self.assertEqual(modulo_depois, modulo_antes)
        self.assertLess(js_depois - js_antes, 2 ** 20)
        self.digita("tamanho")
        self.assertEqual(self.texto("saida"), "100 of 100\n")

    def test_um_comando_nao_deixa_memoria_no_modulo(self):
        enche(3)
        # Until the refusals' line numbers have four digits, as they keep below.
        self.js("for (let i = 0; i < 400; i++) fila.comando('insere 1 X'), fila.comando('remove X'), "
                "fila.comando('xyz');")
        antes = self.js("return fila.memoria()")
        self.js("for (let i = 0; i < 200; i++) fila.comando('insere 1 X'), fila.comando('remove X'), "
                "fila.comando('xyz');")
        self.assertEqual(self.js("return fila.memoria()"), antes)

    def test_uma_armadilha_e_mostrada_e_recuperada(self):
        self.digita("insere 5 Ana", "insere 7 Bo", "xyz")
        for vez in range(2):
            with self.subTest(vez):
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.temReserva()"))
                antes = self.js("return fila.array()")
                # With a module kept ready, the page answers at once, in the same turn.
                # The module that trapped stays damaged: it is never run again.
                feito = self.js("""fila.armaFalha();
                    fila.pagina.console.m._pagina_roda = () => { throw new Error('damaged'); };
                    fila.comando('insere 9 Cy');
                    return [document.getElementById('aviso').textContent, fila.array(),
                            document.getElementById('comando').disabled, document.body.dataset.recuperacoes]""")
                self.assertEqual(feito[1:], [antes, False, str(vez + 1)])
                self.assertIn("The module stopped with an error", feito[0])
                self.assertIn("that line was not carried out", feito[0])
                self.assertIn("The module stopped with an error", self.texto("aviso"))
                self.assertIn("rebuilt the queue by replaying", self.texto("aviso"))
                self.assertEqual((self.texto("saida"), self.texto("recusa")), ("", ""))
                self.assertEqual(self.js("return fila.array()"), antes)
        # With no module kept ready, the page takes no command until one is made.
        self.js("const p = fila.pagina; p.reserva = null; p.pedindo = null; fila.armaFalha();")
        ligados = self.js("""fila.comando('insere 9 Cy');
            return [...document.querySelectorAll('input, button')].filter(e => !e.disabled).map(e => e.id)""")
        self.assertEqual(ligados, [])
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script(
            "return !document.getElementById('comando').disabled && !document.getElementById('retira').disabled"))
        self.assertIn("rebuilt the queue by replaying 2 lines", self.texto("aviso"))
        self.assertEqual(self.js("return document.activeElement.id"), "comando")
        self.digita("insere 9 Cy", "foo")
        self.assertEqual(self.js("return fila.array()"), [[9, "Cy"], [5, "Ana"], [7, "Bo"]])
        self.assertEqual(self.texto("recusa"), "fila_triagem: line 8: unknown command 'foo'; ajuda lists them\n")
        self.assertEqual(self.js("return document.body.dataset.recuperacoes"), "3")
        # A trap while Back replays the lines: the state is rebuilt all the
        # same, shown with its own output, and the page says what happened.
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.temReserva()"))
        self.js("fila.armaFalha()")
        clica("volta")
        self.assertEqual(self.js("return [fila.array(), document.body.dataset.recuperacoes]"),
                         [[[7, "Bo"], [5, "Ana"]], "4"])
        aviso = self.texto("aviso")
        self.assertIn("The module stopped with an error", aviso)
        self.assertIn("rebuilt the queue by replaying 2 lines", aviso)
        self.assertNotIn("that line was not carried out", aviso)
        self.assertEqual((self.texto("saida"), self.texto("recusa")), ("", ""))  # as insere 7 Bo left it


class Legibilidade(Base):
    """Measured from the rendered page: every label in the tree and every
    cell at least the body text's size, none overlapping another, none
    cut; one column on a narrow screen; the moving node in view; the
    answer next to the command line."""

    TELAS = [("1280x960", 1280, 960, 1), ("375x812", 375, 812, 1), ("1280x960 at 200%", 1280, 960, 2),
             ("375x812 at 200%", 375, 812, 2)]
    ENTRADAS = [1, 7, 31, 100]

    MEDE = """
        const corpo = parseFloat(getComputedStyle(document.querySelector('p.nota')).fontSize);
        const sobrepostos = (caixas) => {
          const pares = [];
          for (let i = 0; i < caixas.length; i++) for (let j = i + 1; j < caixas.length; j++) {
            const a = caixas[i][1], b = caixas[j][1];
            if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
                Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5)
              pares.push(caixas[i][0] + ' / ' + caixas[j][0]);
          }
          return pares;
        };
        const rotulos = [...document.querySelectorAll('#arvore g.no text')];
        const tamanho = (t) => parseFloat(getComputedStyle(t).fontSize) * t.getScreenCTM().a;
        const celulas = [...document.querySelectorAll('#array li')];
        const nomeDe = (t) => t.parentNode.dataset.posicao + ' ' + t.getAttribute('class');
        return {
          nos: document.querySelectorAll('#arvore g.no').length,
          pequenos: rotulos.filter(t => tamanho(t) < corpo - 0.01).map(nomeDe),
          sobrepostos: sobrepostos(rotulos.map(t => [nomeDe(t), t.getBoundingClientRect()])),
          celulasPequenas: celulas.filter(l => parseFloat(getComputedStyle(l).fontSize) < corpo - 0.01).length,
          celulasCortadas: celulas.filter(l => l.scrollWidth > l.clientWidth + 1 ||
                                               l.scrollHeight > l.clientHeight + 1).map(l => l.textContent),
          celulasSobrepostas: sobrepostos(celulas.map((l, k) => [k, l.getBoundingClientRect()])),
          largura: document.documentElement.clientWidth,
          caixa: document.getElementById('caixa-arvore').getBoundingClientRect().width,
          ordem: document.getElementById('ordem').getBoundingClientRect().width,
        };"""

    def test_legivel_em_cada_tamanho(self):
        for nome_tela, largura, altura, zoom in self.TELAS:
            for nome_esquema in ("light", "dark"):
                self.setUp()
                tela(largura, altura, zoom)
                esquema(nome_esquema)
                feitas = 0
                for n in self.ENTRADAS:
                    enche(n, feitas)
                    feitas = n
                    with self.subTest(f"{nome_tela}, {nome_esquema}, {n} entries"):
                        m = self.js(self.MEDE)
                        self.assertEqual(m["nos"], n)
                        self.assertEqual(m["pequenos"], [])
                        self.assertEqual(m["sobrepostos"], [])
                        self.assertEqual(m["celulasPequenas"], 0)
                        self.assertEqual(m["celulasCortadas"], [])
                        self.assertEqual(m["celulasSobrepostas"], [])
                        # Narrow: one column, the tree's box across the page.
                        if m["largura"] < 700:
                            self.assertGreater(m["caixa"], m["largura"] - 72)
                            self.assertGreater(m["ordem"], m["largura"] - 72)
                tela_normal()

    def test_o_no_que_se_move_fica_a_vista(self):
        for nome_tela, largura, altura, zoom in self.TELAS:
            for n in (31, 100):
                with self.subTest(f"{nome_tela}, {n} entries"):
                    self.setUp()
                    tela(largura, altura, zoom)
                    enche(n)
                    for linha in ("retira", "insere 2147483647 Zacarias Figueiredo da Silva"):
                        self.digita(linha)
                        fora = []
                        while True:
                            self.quadro()
                            fora += self.js("""const c = document.getElementById('caixa-arvore').getBoundingClientRect();
                                return [...document.querySelectorAll('#arvore g.no.movendo')].filter(g => {
                                  const r = g.getBoundingClientRect();
                                  return r.left < c.left - 1 || r.right > c.right + 1 || r.top < c.top - 1 ||
                                         r.bottom > c.bottom + 1; }).map(g => g.dataset.posicao)""")
                            if not NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
                                break
                            clica("proximo")
                        self.assertEqual(fora, [])
                    tela_normal()

    def test_a_resposta_junto_da_linha_de_comando(self):
        for nome_tela, largura, altura, zoom in self.TELAS:
            with self.subTest(nome_tela):
                self.setUp()
                tela(largura, altura, zoom)
                enche(100)
                self.js("document.getElementById('comando').scrollIntoView()")
                NAVEGADOR.find_element(By.ID, "retira").send_keys(Keys.ENTER)
                self.assertTrue(self.texto("saida").startswith("Prio: "))
                comando, resposta, vista = self.js("""
                    const r = (i) => document.getElementById(i).getBoundingClientRect();
                    return [r('comando').bottom, r('saida').top, innerHeight]""")
                self.assertLess(resposta - comando, 40)
                self.assertLess(resposta + 16, vista)
                tela_normal()

    def test_nome_longo_encurtado_com_o_nome_inteiro_a_mao(self):
        for nome, no_no in [("Maximiliano Albuquerque Souza", "Maximiliano…"), ("Pacientes", "Pacientes"),
                            ("Paciente", "Paciente"), ("Zé", "Zé"), ("ÁÉÍÓÚÇÃÕ", "ÁÉÍÓÚÇÃÕ"),
                            ("Ana Carolina", "Ana Carolina"), ("Ana Carolinas", "Ana Carolin…"),
                            ("Maximilianos", "Maximilianos"), ("Maximilianoss", "Maximiliano…")]:
            with self.subTest(nome):
                self.setUp()
                self.digita(f"insere 5 {nome}")
                no = self.js("""const g = document.querySelector('#arvore g.no');
                    return [g.querySelector('text.nome').textContent, g.querySelector('title').textContent]""")
                self.assertEqual(no, [no_no, f"[0] 5 \u2068{nome}\u2069"])
                self.assertEqual(self.js("return document.querySelector('#array li').textContent"),
                                 f"0: 5 {nome}")

    def test_posicoes_dos_nos(self):
        """Each node under its parent's slot, children left and right of it, a level lower."""
        enche(31)
        lugares = self.js("""return [...document.querySelectorAll('#arvore g.no')].map(g => {
            const r = g.querySelector('rect').getBoundingClientRect();
            return [Number(g.dataset.posicao), r.left + r.width / 2, r.top]; })""")
        x = {k: (cx, y) for k, cx, y in lugares}
        for k in range(1, 31):
            pai = (k - 1) // 2
            with self.subTest(k):
                self.assertGreater(x[k][1], x[pai][1] + 20)
                if k % 2:
                    self.assertLess(x[k][0], x[pai][0])
                else:
                    self.assertGreater(x[k][0], x[pai][0])
                self.assertAlmostEqual(x[k][0], x[pai][0] - (x[2 * pai + 2][0] - x[pai][0]) * (1 if k % 2 else -1),
                                       delta=1)
        # The drawing is as wide as its 16 leaves' slots and as tall as its 5 levels.
        vao = x[16][0] - x[15][0]
        altura_do_nivel = x[1][1] - x[0][1]
        largura, altura = self.js("""const r = document.getElementById('arvore').getBoundingClientRect();
            return [r.width, r.height]""")
        self.assertAlmostEqual(largura, 16 * vao, delta=1)
        # The slot is the widest label and a margin, no wider.
        rotulo = self.js("""return Math.max(...[...document.querySelectorAll('#arvore g.no text')].map(t =>
            t.getBoundingClientRect().width))""")
        self.assertLess(vao, rotulo + 24)
        self.assertAlmostEqual(altura, 5 * altura_do_nivel, delta=1)
        self.assertAlmostEqual(x[15][0] - vao / 2, self.js(
            "return document.getElementById('arvore').getBoundingClientRect().left"), delta=0.5)
        # Each edge runs from below its parent's name to above its child's position, crossing no label.
        cruzam = self.js("""const no = (k) => document.querySelector(`#arvore g.no[data-posicao="${k}"]`);
            return [...document.querySelectorAll('#arvore line.aresta')].filter(l => {
              const r = l.getBoundingClientRect();
              const nome = no(l.dataset.pai).querySelector('text.nome').getBoundingClientRect();
              const posicao = no(l.dataset.filho).querySelector('text.posicao').getBoundingClientRect();
              return r.top < nome.bottom - 1 || r.bottom > posicao.top + 1 || r.height < 5;
            }).map(l => l.dataset.filho)""")
        self.assertEqual(cruzam, [])
        # Each level is one row.
        for nivel in range(1, 5):
            linha = [x[k][1] for k in range(2 ** nivel - 1, 2 ** (nivel + 1) - 1)]
            self.assertEqual(len(set(round(y) for y in linha)), 1)
        caixas = self.js("""return [...document.querySelectorAll('#arvore g.no')].map(g => {
            const r = g.querySelector('rect').getBoundingClientRect(),
                  t = g.querySelector('text.prioridade').getBoundingClientRect();
            return [t.left >= r.left && t.right <= r.right && t.top >= r.top - 1 && t.bottom <= r.bottom + 1]; })""")
        self.assertTrue(all(c[0] for c in caixas), "a priority out of its box")


class ParaTodos(Base):
    """The keyboard, screen readers, axe-core."""

    def ativo(self):
        return self.js("return document.activeElement.id || document.activeElement.dataset.verbo")

    def test_foco_quando_o_botao_se_desativa(self):
        casos = [
            ("the last Step", ["insere 1 A", "insere 2 B"], "proximo", 1, "toca"),
            ("Skip", ["insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D"], "pula", 1, "toca"),
            ("Back to the first state", ["insere 1 A"], "volta", 1, "avanca"),
            ("Forward to the last state", ["insere 1 A", "insere 2 B"], "avanca", 0, "insere"),
        ]
        for nome, linhas, botao, voltas, esperado in casos:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                for _ in range(voltas if botao == "avanca" else 0):
                    clica("volta")
                if botao == "avanca":
                    clica("volta")
                elemento = NAVEGADOR.find_element(By.ID, botao)
                while elemento.is_enabled():
                    elemento.send_keys(Keys.ENTER)
                self.assertEqual(self.ativo(), esperado)

    def test_o_foco_fica_no_botao_ainda_ativo(self):
        """A button that can still be used keeps the keyboard's focus."""
        casos = [
            ("a Step before the last", ["insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D"], "proximo"),
            ("Back with a state before", ["insere 1 A", "insere 2 B"], "volta"),
        ]
        for nome, linhas, botao in casos:
            with self.subTest(nome):
                self.setUp()
                self.digita(*linhas)
                NAVEGADOR.find_element(By.ID, botao).send_keys(Keys.ENTER)
                self.assertEqual(self.ativo(), botao)

    def test_leitores_de_tela(self):
        enche(100)
        self.digita("heap")
        estrutura = self.js("""
            const svg = document.getElementById('arvore');
            const descricao = document.getElementById(svg.getAttribute('aria-describedby'));
            const vivos = [...document.querySelectorAll('[aria-live], [role=status]')];
            return {
              main: document.querySelectorAll('main').length,
              descricao: descricao.textContent,
              descricaoEmDetalhesFechados: !!descricao.closest('details:not([open])'),
              vivos: vivos.map(e => [e.id, e.textContent.length]),
              regioes: [...document.querySelectorAll('main section')].every(s =>
                s.getAttribute('aria-labelledby') && document.getElementById(s.getAttribute('aria-labelledby'))),
            }""")
        self.assertEqual(estrutura["main"], 1)
        self.assertTrue(estrutura["regioes"])
        self.assertFalse(estrutura["descricaoEmDetalhesFechados"])
        self.assertIn("100 entries on 7 levels; the front is [0] ", estrutura["descricao"])
        self.assertNotIn("saida", [i for i, _ in estrutura["vivos"]])
        self.assertLess(max(n for _, n in estrutura["vivos"]), 200)
        self.assertIn("100 lines of output, the first: 0) Prio: ", self.texto("anuncio"))
        self.assertEqual(len(self.texto("saida").splitlines()), 100)

    def test_anuncio_resume_a_resposta(self):
        casos = [
            ("insere 5 A", "Done, no output."),
            ("insere 3 B", "Done, no output."),
            ("consulta", "Prio: 5 \tNome: A"),
            ("xyz", "fila_triagem: line 4: unknown command 'xyz'; ajuda lists them"),
            ("lista", "0) Prio: 5 \tNome: A. 1) Prio: 3 \tNome: B"),
            ("insere 1 C", "Done, no output."),
            ("heap", "3 lines of output, the first: 0) Prio: 5 \tNome: A"),
        ]
        vistos = []
        for linha, _ in casos:
            self.digita(linha)
            vistos.append((linha, self.texto("anuncio")))
        self.assertEqual(vistos, casos)
        self.cola("comando", "xyz\nabc\nqwe")
        self.assertEqual(self.texto("anuncio"),
                         "3 refusals, the first: fila_triagem: line 8: unknown command 'xyz'; ajuda lists them")

    def test_axe_sem_violacoes(self):
        for nome_esquema in ("light", "dark"):
            self.setUp()
            esquema(nome_esquema)
            feitas = 0
            for n in (0, 7, 100):
                enche(n, feitas)
                feitas = n
                with self.subTest(f"{nome_esquema}, {n} entries"):
                    self.assertEqual(violacoes_axe(), [])
            tela_normal()


RELOGIO_FALSO = """
    // The page's timers held until the test runs them, one at a time.
    window.relogio = {fila: new Map(), proximo: 1};
    window.setTimeout = (f, ms) => { const id = relogio.proximo++; relogio.fila.set(id, [f, ms || 0]); return id; };
    window.clearTimeout = (id) => relogio.fila.delete(id);
    window.tique = () => { const [id, [f, ms]] = relogio.fila.entries().next().value;
                           relogio.fila.delete(id); f(); return ms; };
    window.pendentes = () => [...relogio.fila.values()].map(([f, ms]) => ms);"""

POSICOES = """return [...document.querySelectorAll('main input, main button')].map(e => {
    const r = e.getBoundingClientRect();
    return [e.id || e.dataset.verbo, r.left, r.top, r.width, r.height]; })"""


def movidos_desde(teste, antes):
    """The controls that moved by more than half a pixel since antes, a
    reading of POSICOES."""
    depois = teste.js(POSICOES)
    return [a[0] for a, d in zip(antes, depois) if any(abs(x - y) > 0.5 for x, y in zip(a[1:], d[1:]))]


class Turma(Base):
    """What a class does with the page: controls that stay where they are,
    scripts that pause, stop and run at once, a long history, long lines,
    names in any script, a projector and a phone."""

    def relogio_falso(self):
        self.js(RELOGIO_FALSO)

    def pendentes(self):
        return self.js("return pendentes()")

    def tique(self):
        return self.js("return tique()")

    def test_os_controles_nao_se_movem_com_a_resposta(self):
        """Every kind of answer, at 7 and at 100 entries, on a wide and a
        narrow screen: each control stays where it was."""
        respostas = [
            ("nothing printed", lambda: self.digita("altera 3 P")),
            ("one line", lambda: self.digita("consulta")),
            ("a refusal", lambda: self.digita("xyz")),
            ("a long listing", lambda: self.digita("heap")),
            ("a notice", lambda: self.digita("sai")),
            ("a script's answers", lambda: (self.cola("comando", "heap\nxyz\nlista\nabc"), self.espera_roteiro())),
            ("a state's output on Back", lambda: clica("volta")),
            ("Forward", lambda: clica("avanca")),
            ("Play", lambda: (self.digita("altera 2147483647 P"), clica("toca"))),
            ("a trap", lambda: self.js("fila.armaFalha(); fila.comando('consulta')")),
            ("the answer gone", lambda: clica("esvazia")),
        ]
        for nome_tela, largura, altura in [("1280x960", 1280, 960), ("375x812", 375, 812), ("1920x1080", 1920, 1080)]:
            for n in (7, 100):
                with self.subTest(f"{nome_tela}, {n} entries"):
                    self.setUp()
                    tela(largura, altura)
                    self.js("document.getElementById('velocidade').value = 1")
                    enche(n)
                    self.js("scrollTo(0, 0)")
                    antes = self.js(POSICOES)
                    movidos = []
                    for nome, faz in respostas:
                        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("return fila.temReserva()"))
                        faz()
                        self.js("scrollTo(0, 0)")
                        movidos += [(nome, controle) for controle in movidos_desde(self, antes)]
                    self.assertEqual(movidos, [])
                    tela_normal()

    def test_um_clique_duplo_nunca_cai_noutro_controle(self):
        """Seven commands, Back four times, "Bo" in the Name field, then a
        double click on Forward: two states forward, and Bo never removed."""
        self.digita("insere 5 Bo", *[f"insere {i} P{i}" for i in range(6)])
        for _ in range(4):
            clica("volta")
        nome = NAVEGADOR.find_element(By.ID, "nome")
        nome.clear()
        nome.send_keys("Bo")
        for botao, estado in [("avanca", "state 5 of 7"), ("volta", "state 3 of 7")]:
            with self.subTest(botao):
                ActionChains(NAVEGADOR).double_click(NAVEGADOR.find_element(By.ID, botao)).perform()
                self.assertEqual(self.texto("estado"), estado)
                self.assertIn([5, "Bo"], self.js("return fila.array()"))

    def test_um_roteiro_tocado_sem_movimentos_anda_em_fatias(self):
        """Played, a script whose lines move nothing still runs a slice of
        lines at a time, and the page is drawn and takes clicks between."""
        self.relogio_falso()
        fatia = self.js("return LINHAS_POR_FATIA")
        self.cola("comando", "tamanho\n" * (2 * fatia + fatia // 2))
        self.assertEqual((self.texto("aviso"), self.pendentes()),
                         (f"Running the script: {fatia + fatia // 2} lines left.", [0]))
        self.tique()
        self.assertEqual((self.texto("aviso"), self.pendentes()), (f"Running the script: {fatia // 2} lines left.", [0]))
        self.tique()
        self.assertEqual((self.js("return document.body.dataset.roteiro"), self.pendentes()), ("", []))

    def test_toca_pausa_e_para_durante_um_roteiro(self):
        """Play and Pause mean the whole script, in a change and in the gap
        between two; Stop discards the rest; the rest can run at once; a
        new speed holds at once."""
        roteiro = "insere 1 A\ninsere 2 B\ninsere 3 C\nconsulta\ninsere 4 D\ninsere 0 E"
        rodando = lambda: (self.js("return document.body.dataset.roteiro"), self.texto("toca"))
        casos = [
            # (name, what is done after the paste, the queue after, the answer's notice, running after)
            ("Pause during a change holds the script",
             ["toca"], [[2, "B"], [1, "A"]], "Running the script: 4 lines left.", ("1", "Play")),
            ("Pause in the gap after a change holds the script",
             ["tique", "toca"], [[2, "B"], [1, "A"]], "Running the script: 4 lines left.", ("1", "Play")),
            ("Play after Pause goes on with the next line",
             ["toca", "toca", "tique", "tique"], [[3, "C"], [1, "A"], [2, "B"]],
             "Running the script: 3 lines left.", ("1", "Pause")),
            ("Stop discards the lines left",
             ["tique", "para"], [[2, "B"], [1, "A"]],
             "Stopped: the 4 lines left in the script were not run.", ("", "Play")),
            ("Stop while paused", ["toca", "para"], [[2, "B"], [1, "A"]],
             "Stopped: the 4 lines left in the script were not run.", ("", "Play")),
            ("the rest at once", ["resto"], [[4, "D"], [3, "C"], [2, "B"], [1, "A"], [0, "E"]], "", ("", "Play")),
            ("the rest at once while paused", ["toca", "resto"],
             [[4, "D"], [3, "C"], [2, "B"], [1, "A"], [0, "E"]], "", ("", "Play")),
        ]
        for nome, passos, array, aviso, depois in casos:
            with self.subTest(nome):
                self.setUp()
                self.relogio_falso()
                self.cola("comando", roteiro)
                # B's rise plays: Pause, and it stays so in the gap after it.
                self.assertEqual(rodando(), ("1", "Pause"))
                for passo in passos:
                    if passo == "tique":
                        self.tique()
                        self.assertEqual(rodando(), ("1", "Pause"))
                    else:
                        clica(passo)
                self.assertEqual(self.js("return fila.array()"), array)
                self.assertEqual(self.texto("aviso"), aviso)
                self.assertEqual(rodando(), depois)
                if aviso.startswith("Stopped"):
                    self.assertIn("Stopped", self.texto("anuncio"))
                    # The change that was playing is shown at its end.
                    self.assertEqual(self.texto("onde"), "move 1 of 1")
                if depois[0] == "1" and depois[1] == "Play":
                    self.assertEqual(self.pendentes(), [])
                # What the page keeps of a Pause names none of its methods.
                self.assertEqual(self.js("""return Object.keys(fila.pagina).filter(k =>
                    typeof Pagina.prototype[k] === 'function')"""), [])
        # The speed, changed while a move waits, holds for that move.
        self.setUp()
        self.relogio_falso()
        self.js("document.getElementById('velocidade').value = 1")
        self.cola("comando", roteiro)
        self.assertEqual(self.pendentes(), [1000])
        self.js("""const v = document.getElementById('velocidade'); v.value = 10;
            v.dispatchEvent(new Event('input'));""")
        self.assertEqual(self.pendentes(), [100])
        self.assertEqual(self.js("return document.getElementById('velocidade').getAttribute('aria-valuetext')"),
                         "0.1 seconds a move")

    def test_cada_linha_de_um_roteiro_tem_a_sua_resposta(self):
        self.js("document.getElementById('velocidade').value = 10")
        self.cola("comando", "insere 5 A\nxyz\nlista\ninsere 3 B\nconsulta")
        self.espera_roteiro()
        self.assertEqual(self.texto("saida"), "0) Prio: 5 \tNome: A\nPrio: 5 \tNome: A\n")
        self.assertEqual(self.texto("recusa"), "fila_triagem: line 2: unknown command 'xyz'; ajuda lists them\n")
        # While the script plays: its answers so far, each added as it comes.
        recusa = lambda n, c: f"fila_triagem: line {n}: unknown command '{c}'; ajuda lists them\n"
        casos = [
            # (name, the script, ticks of the clock, the output shown, the refusals shown)
            ("an output alone, at the last line's move", "insere 1 A\nconsulta\ninsere 2 B", 0,
             "Prio: 1 \tNome: A\n", ""),
            ("refusals from two parts of the script", "xyz\ninsere 1 A\ninsere 2 B\nabc\ninsere 3 C", 2,
             "", recusa(1, "xyz") + recusa(4, "abc")),
            ("outputs from two parts of the script", "insere 1 A\nconsulta\ninsere 2 B\nconsulta\ninsere 3 C", 2,
             "Prio: 1 \tNome: A\nPrio: 2 \tNome: B\n", ""),
        ]
        for nome, roteiro, tiques, saida, erros in casos:
            with self.subTest(nome):
                self.setUp()
                self.relogio_falso()
                self.cola("comando", roteiro)
                for _ in range(tiques):
                    self.tique()
                self.assertEqual((self.texto("saida"), self.texto("recusa")), (saida, erros))
                self.assertFalse(self.js("return document.getElementById('resposta').hidden"))

    def test_um_roteiro_longo_vai_em_fatias_e_a_pagina_responde(self):
        """10,000 lines with reduced motion: a slice of lines at a time, the
        page drawn and answering between two, and every refusal shown."""
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        linhas = [["insere 3 A", "retira", "xyz", "tamanho"][i % 4] for i in range(10000)]
        self.relogio_falso()
        self.js("""window.desenhos = 0; const d = window.desenhaArvore;
            window.desenhaArvore = (...a) => { desenhos++; return d(...a); };""")
        self.cola("comando", "\n".join(linhas))
        fatias, feitas = 0, []
        while self.js("return document.body.dataset.roteiro") == "1":
            # Between two slices a frame is drawn, and a click is taken.
            self.quadro()
            feitas.append(self.js("return fila.pagina.linhas"))
            self.assertEqual(self.pendentes(), [0])
            if fatias == 3:
                clica("toca")
                self.assertEqual((self.texto("toca"), self.pendentes()), ("Play", []))
                clica("toca")
            self.tique()
            fatias += 1
        self.assertGreater(fatias, 20)
        # The tree drawn once a slice, not once a line.
        self.assertLessEqual(self.js("return desenhos"), fatias + 3)
        self.assertTrue(all(0 < b - a <= 500 for a, b in zip([0] + feitas, feitas)), feitas)
        recusas = self.texto("recusa").splitlines()
        self.assertEqual(len(recusas), 2500)
        self.assertEqual(recusas[-1], "fila_triagem: line 9999: unknown command 'xyz'; ajuda lists them")
        self.assertEqual(self.texto("estado"), "state 5000 of 5000")
        cdp("Emulation.setEmulatedMedia", features=[])

    def test_um_roteiro_longo_para_entre_fatias(self):
        """With the page's own timers: a click queued as the paste runs is
        taken between two slices, and stops the rest."""
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.js("""const dados = new DataTransfer();
            dados.setData('text/plain', Array.from({length: 10000}, (_, i) => 'insere ' + i % 7 + ' P').join('\\n'));
            const campo = document.getElementById('comando');
            campo.dispatchEvent(new ClipboardEvent('paste', {clipboardData: dados, bubbles: true, cancelable: true}));
            setTimeout(() => document.getElementById('para').click(), 0);""")
        self.espera_roteiro()
        self.assertIn("Stopped: the ", self.texto("aviso"))
        self.assertLess(self.js("return fila.pagina.linhas"), 10000)
        cdp("Emulation.setEmulatedMedia", features=[])

    def test_volta_por_uma_historia_de_7_mb(self):
        """7,000 altera lines of 1,000 spaces each: Back and Forward rebuild
        each state from a bounded number of lines, without a trap."""
        self.js("""fila.comando('insere 1 Ana');
            const espacos = ' '.repeat(1000);
            for (let i = 0; i < 7000; i++) fila.comando('altera' + espacos + (i % 2 ? 1 : 2) + ' Ana');""")
        self.assertEqual(self.texto("estado"), "state 7001 of 7001")
        for botao, estado, prio in [("volta", "state 7000 of 7001", 2), ("volta", "state 6999 of 7001", 1),
                                    ("avanca", "state 7000 of 7001", 2)]:
            clica(botao)
            self.assertEqual((self.texto("estado"), self.js("return fila.array()")), (estado, [[prio, "Ana"]]))
        self.digita("tamanho")
        self.assertEqual(self.texto("saida"), "1 of 100\n")
        self.assertIsNone(self.js("return document.body.dataset.recuperacoes"))
        self.assertEqual(self.texto("recusa"), "")
        # Back from the first state to the last, one at a time, costs
        # no line more than the states kept apart.
        self.js("""window.maior = 0; const p = fila.pagina; const r = p.reconstroi.bind(p);
            p.reconstroi = (i) => { const n = r(i); maior = Math.max(maior, n); return n; };
            for (let i = 0; i < 200; i++) document.getElementById('volta').click();""")
        self.assertLessEqual(self.js("return maior"), self.js("return ESTADOS_POR_PONTO"))

    def test_linhas_longas_recusadas_como_o_console(self):
        limite = 1024
        casos = [
            ("8 MiB", "insere 5 " + "A" * (8 << 20), True),
            ("the limit", "x" * limite, False),
            ("the limit and a CR", "x" * limite + "\r", False),
            ("one past the limit", "x" * (limite + 1), True),
            ("a CR past the limit, then a byte", "x" * limite + "\rx", True),
            ("two past the limit", "x" * (limite + 2), True),
            ("two past the limit and a CR", "x" * (limite + 1) + "\r", True),
        ]
        for nome, linha, longa in casos:
            with self.subTest(nome):
                self.js("fila.comando(arguments[0])", linha)
                recusa = self.texto("recusa")
                self.assertEqual(recusa.endswith(": line longer than 1024 bytes\n"), longa, recusa[:80])
        self.assertIsNone(self.js("return document.body.dataset.recuperacoes"))
        self.digita("xyz")
        self.assertEqual(self.texto("recusa"), f"fila_triagem: line {len(casos) + 1}: unknown command 'xyz'; "
                                               "ajuda lists them\n")

    def test_nomes_isolados_onde_aparecem(self):
        """A right-to-left name and one that starts with U+202E, in every
        place a name is shown: each is in an isolate of its own."""
        for nome in ["مريض جديد جدا", "\u202eAna"]:
            with self.subTest(repr(nome)):
                self.setUp()
                self.digita("insere 6 Bo", f"insere 2 {nome}", "altera 7 " + nome)
                lugares = self.js("""const nome = arguments[0];
                    const isolado = (e) => [...e.querySelectorAll('bdi')].some(b => b.textContent === nome);
                    return {
                      porque: isolado(document.getElementById('porque')),
                      descricao: isolado(document.getElementById('arvore-descricao')),
                      celula: isolado(document.getElementById('array')),
                      no: [...document.querySelectorAll('#arvore g.no')].filter(g => g.dataset.nome === nome)
                        .every(g => [nome, [...nome].slice(0, 11).join('') + '…'].includes(
                          g.querySelector('text.nome').textContent) &&
                          [...g.querySelector('text.nome').children].every(l => l.tagName === 'tspan' &&
                                                                                 l.children.length === 0)),
                      titulo: [...document.querySelectorAll('#arvore title')].some(t =>
                        t.textContent.endsWith('\\u2068' + nome + '\\u2069')),
                    };""", nome)
                self.assertEqual(lugares, dict.fromkeys(lugares, True))
                for linha, lugar in [("heap", "saida"), ("lista", "saida"), ("remove X" + nome, "recusa")]:
                    self.digita(linha)
                    texto = self.texto(lugar)
                    self.assertTrue(self.js(f"""return [...document.getElementById('{lugar}').querySelectorAll('bdi')]
                        .some(b => b.textContent.includes(arguments[0]))""", nome), (linha, texto))
                for lugar in ("ordem", "arvore-texto"):
                    self.assertTrue(self.js(f"""return [...document.getElementById('{lugar}').querySelectorAll('bdi')]
                        .some(b => b.textContent === arguments[0])""", nome), lugar)
                self.assertEqual(self.js("""return getComputedStyle(document.querySelector('#ordem bdi')).unicodeBidi"""),
                                 "isolate")

    def test_a_arvore_de_31_inteira_num_projetor(self):
        tela(1920, 1080)
        nomes = ["Tuvek", "Rasomi", "Dolvet", "Oprun", "Welmur", "Yaz", "Ilse", "Bruno", "Caio", "Dora"]
        self.js("""for (let i = 0; i < 31; i++)
            fila.comando('insere ' + (i * 7) % 23 + ' ' + arguments[0][i % 10] + (i >= 10 ? i : ''));""", nomes)
        self.quadro()
        caixa = self.js("""const c = document.getElementById('caixa-arvore');
            return [c.scrollWidth - c.clientWidth, c.scrollHeight - c.clientHeight,
                    c.getBoundingClientRect().bottom <= innerHeight || c.getBoundingClientRect().top < innerHeight]""")
        self.assertEqual(caixa[:2], [0, 0])
        self.assertEqual(self.js("return document.getElementById('visao').getBoundingClientRect().width"), 0)
        # On a smaller screen the same tree no longer fits: the overview comes.
        tela(1024, 768)
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
            "return document.getElementById('visao').getBoundingClientRect().width > 0"))
        tela_normal()

    def test_a_visao_de_toda_a_pilha(self):
        """At 100 entries the tree does not fit: the overview shows every
        entry, the move's path, and the part of the tree in view."""
        tela(1280, 960)
        enche(99)
        self.digita("insere 2147483647 Zacarias")
        clica("proximo")
        clica("proximo")
        self.quadro()
        visao = self.js("""const v = document.getElementById('visao'), c = document.getElementById('caixa-arvore');
            const j = v.querySelector('rect.janela'), vb = v.viewBox.baseVal;
            return {
              visivel: v.getBoundingClientRect().width > 0,
              pontos: v.querySelectorAll('circle').length,
              movendo: [...v.querySelectorAll('circle.movendo')].map(p => Number(p.dataset.posicao)),
              caminho: [...v.querySelectorAll('circle.caminho')].map(p => Number(p.dataset.posicao)).sort((a, b) => a - b),
              janela: [j.x.baseVal.value / vb.width, j.width.baseVal.value / vb.width],
              caixa: [c.scrollLeft / c.scrollWidth, c.clientWidth / c.scrollWidth],
            }""")
        self.assertTrue(visao["visivel"])
        self.assertEqual(visao["pontos"], 100)
        # Zacarias rises from [99] past [49] to [24].
        self.assertEqual((visao["movendo"], visao["caminho"]), ([24], [49, 99]))
        for a, b in zip(visao["janela"], visao["caixa"]):
            self.assertAlmostEqual(a, b, delta=0.01)
        tela_normal()

    def test_o_no_que_se_move_se_ve_em_cinza(self):
        """Without its hue the moving node and its cell are told apart: a
        fill of another lightness and a thicker outline."""
        for nome_esquema in ("light", "dark"):
            with self.subTest(nome_esquema):
                self.setUp()
                esquema(nome_esquema)
                self.digita("insere 1 A", "insere 2 B", "insere 3 C")
                marcas = self.js("""const s = (e, p) => getComputedStyle(e)[p];
                    const mov = document.querySelector('#arvore g.no.movendo rect'),
                          outro = document.querySelector('#arvore g.no:not(.movendo) rect');
                    const cel = document.querySelector('#array li.movendo'),
                          cel2 = document.querySelector('#array li:not(.movendo):not(.vazia)');
                    return [s(mov, 'fill'), s(outro, 'fill'), parseFloat(s(mov, 'strokeWidth')),
                            parseFloat(s(outro, 'strokeWidth')), s(cel, 'backgroundColor'), s(cel2, 'backgroundColor'),
                            s(cel, 'boxShadow'), s(cel2, 'boxShadow')]""")
                self.assertGreaterEqual(contraste(marcas[0], marcas[1]), 1.5)
                self.assertGreaterEqual(marcas[2], 2 * marcas[3])
                self.assertGreaterEqual(contraste(marcas[4], marcas[5]), 1.5)
                self.assertIn("inset", marcas[6])
                self.assertEqual(marcas[7], "none")
        tela_normal()

    def test_no_telefone_a_200_nada_sai_de_lado(self):
        tela(375, 812, 2)
        clica("demonstracao")
        fora = self.js("""const w = document.documentElement.clientWidth;
            const caixas = [...document.querySelectorAll('section')];
            return [document.documentElement.scrollWidth - w,
                    [...document.querySelectorAll('main input, main button, main label')].filter(e => e.checkVisibility()).filter(e => {
                      const r = e.getBoundingClientRect(), s = e.closest('section').getBoundingClientRect();
                      return r.left < s.left - 0.5 || r.right > s.right + 0.5; }).map(e => e.id || e.textContent)]""")
        self.assertEqual(fora, [0, []])
        tela_normal()

    def test_a_1024_os_filhos_comparados_a_vista(self):
        tela(1024, 768)
        enche(100)
        self.js("document.getElementById('titulo-arvore').scrollIntoView(); fila.comando('retira')")
        fora = []
        while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
            clica("proximo")
            self.quadro()
            fora += self.js("""const k = Number(document.querySelector('#arvore g.no.movendo').dataset.posicao);
                return [k, 2 * k + 1, 2 * k + 2].map(i => document.querySelector(`#arvore g.no[data-posicao="${i}"]`))
                  .filter(g => g && g.getBoundingClientRect().bottom > innerHeight).map(g => g.dataset.posicao)""")
        self.assertEqual(fora, [])
        tela_normal()

    def test_politica_sem_eval_e_com_os_hashes_dos_scripts(self):
        with open(PAGINA, encoding="utf-8") as f:
            html = f.read()
        politica = re.search(r'http-equiv="Content-Security-Policy"\s+content="([^"]*)"', html).group(1)
        script_src = next(p for p in politica.split(";") if p.strip().startswith("script-src")).split()[1:]
        self.assertNotIn("'unsafe-eval'", script_src)
        self.assertNotIn("'unsafe-inline'", script_src)
        self.assertIn("'wasm-unsafe-eval'", script_src)
        scripts = re.findall(r"<script>(.*?)</script>", html, re.S)
        self.assertEqual(len(scripts), 2)
        hashes = ["'sha256-" + base64.b64encode(hashlib.sha256(s.encode()).digest()).decode() + "'" for s in scripts]
        self.assertEqual(sorted(h for h in script_src if h.startswith("'sha256-")), sorted(hashes))

    def test_ctrl_v_de_verdade(self):
        """A real paste, from the clipboard: the field does not keep the
        pasted lines joined."""
        self.js("""const t = document.createElement('textarea'); t.id = 'prancheta';
            t.value = 'insere 5 Ana\\ninsere 3 Bo'; document.body.appendChild(t); t.select();""")
        NAVEGADOR.find_element(By.ID, "prancheta").send_keys(Keys.CONTROL, "c")
        self.js("document.getElementById('prancheta').remove()")
        self.js("document.getElementById('velocidade').value = 10")
        NAVEGADOR.find_element(By.ID, "comando").send_keys(Keys.CONTROL, "v")
        self.espera_roteiro()
        self.assertEqual(NAVEGADOR.find_element(By.ID, "comando").get_attribute("value"), "")
        self.assertEqual(self.js("return fila.array()"), [[5, "Ana"], [3, "Bo"]])
        self.digita("tamanho")
        self.assertEqual(self.texto("saida"), "2 of 100\n")

    def test_colar_no_nome_nao_roda_as_outras_linhas(self):
        self.cola("nome", "Bo\nretira\ninsere 9 X")
        self.assertEqual(self.js("return fila.array()"), [[5, "Bo"]])
        self.assertEqual(self.texto("aviso"), "A field holds one line: the 2 lines after the first in the paste "
                                              "were not run.")

    def test_seta_acima_sem_historico_guarda_o_que_se_digita(self):
        campo = NAVEGADOR.find_element(By.ID, "comando")
        campo.send_keys("insere 5 A")
        campo.send_keys(Keys.ARROW_UP)
        self.assertEqual(campo.get_attribute("value"), "insere 5 A")
        campo.send_keys(Keys.ENTER, "cons")
        campo.send_keys(Keys.ARROW_UP)
        self.assertEqual(campo.get_attribute("value"), "insere 5 A")
        campo.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(campo.get_attribute("value"), "cons")

    def test_o_passo_durante_toca_so_anunciado_no_fim(self):
        """During Play no region changes at each move: the change is
        announced when it ends."""
        self.relogio_falso()
        # The words of the moves alone: with the source folded, its lines
        # are not read out with them.
        self.js("document.getElementById('fonte').open = false")
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D", "insere 5 E", "insere 6 F",
                    "insere 7 G", "insere 8 H")
        self.js("""window.anuncios = [];
            new MutationObserver(() => anuncios.push(document.getElementById('anuncio').textContent))
              .observe(document.getElementById('anuncio'), {childList: true, characterData: true, subtree: true});""")
        clica("toca")
        while self.pendentes():
            self.tique()
        self.assertEqual(self.js("return anuncios"),
                         ["Move 3 of 3. It rises past its parent [0] G: 7 < 8. It is at the root."])
        vivos = self.js("return [...document.querySelectorAll('[aria-live], [role=status]')].map(e => e.id)")
        self.assertEqual(vivos, ["anuncio"])
        # A move asked for is announced at once.
        clica("toca")
        self.js("fila.pagina.paraRelogio()")
        self.js("document.getElementById('pula').click()")
        self.assertEqual(self.texto("anuncio"), "Move 3 of 3. It rises past its parent [0] G: 7 < 8. It is at the root.")
        # A script is announced once, when it ends.
        self.js("anuncios.length = 0")
        self.cola("comando", "insere 9 I\nxyz")
        self.assertEqual(self.js("return anuncios"), [])
        while self.pendentes():
            self.tique()
        self.assertEqual(self.js("return anuncios"), ["fila_triagem: line 10: unknown command 'xyz'; ajuda lists them"])

    def test_ao_carregar_nada_vazio_no_tab(self):
        """On load every control the Tab key reaches has a name."""
        sem_nome = self.js("""return [...document.querySelectorAll('[tabindex], a, button, input')].filter(e =>
            e.tabIndex >= 0 && getComputedStyle(e).visibility !== 'hidden' && e.getClientRects().length &&
            !(e.textContent.trim() || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby') ||
              e.labels && e.labels.length)).map(e => e.id)""")
        self.assertEqual(sem_nome, [])

    def test_descricao_da_arvore_em_1_e_2(self):
        for linhas, descricao in [([], "The queue is empty."),
                                  (["insere 1 A"], "1 entry on 1 level; the front is [0] 1 A."),
                                  (["insere 1 A", "insere 0 B"], "2 entries on 2 levels; the front is [0] 1 A.")]:
            with self.subTest(descricao):
                self.setUp()
                self.digita(*linhas)
                self.assertEqual(self.texto("arvore-descricao"), descricao)

    def test_caixas_dos_nos_com_nomes_curtos(self):
        """Short names and priorities: the slot stays wide enough that no
        two node boxes meet; and each box leaves its priority a margin."""
        caixas = """return [...document.querySelectorAll('#arvore g.no')].map(g => {
            const r = g.querySelector('rect').getBoundingClientRect(),
                  t = g.querySelector('text.prioridade').getBoundingClientRect();
            return [r.left, r.right, t.left - r.left, r.right - t.right]; })"""
        self.digita(*[f"insere {i} {chr(65 + i)}" for i in range(7)])
        folha = self.js(caixas)[3:7]
        for (a, b) in zip(folha, folha[1:]):
            self.assertGreater(b[0] - a[1], 4, "two boxes meet")
        self.digita("insere -2147483648 Z")
        for c in self.js(caixas):
            self.assertGreater(min(c[2], c[3]), 4.75, "a priority without its margin")

    def test_o_no_que_se_move_no_meio_da_caixa(self):
        """With the words of the move at the top of the window, they and the
        moving node are in one view: where the box can scroll to it, the
        node is in the middle of the part of the box on the screen."""
        for nome_tela, largura, altura, zoom in [("375x812 at 200%", 375, 812, 2), ("1280x960", 1280, 960, 1),
                                                 ("1280x960 at 200%", 1280, 960, 2)]:
            with self.subTest(nome_tela):
                self.setUp()
                tela(largura, altura, zoom)
                enche(100)
                self.js("fila.comando('retira'); document.getElementById('porque').scrollIntoView()")
                desvios, topos = [], set()
                while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
                    self.js("document.getElementById('proximo').click()")
                    self.quadro()
                    topos.add(self.js("return document.getElementById('caixa-arvore').getBoundingClientRect().top"))
                    desvios += self.js("""const c = document.getElementById('caixa-arvore'), b = c.getBoundingClientRect();
                        const r = document.querySelector('#arvore g.no.movendo').getBoundingClientRect();
                        const topo = Math.max(b.top, 0), fundo = Math.min(b.top + c.clientHeight, innerHeight);
                        const d = [r.top >= topo - 1 && r.bottom <= fundo + 1 ? 0 : 'out of view',
                                   document.getElementById('porque').getBoundingClientRect().top >= -1 ? 0 : 'words out of view'];
                        if (c.scrollLeft > 1 && c.scrollLeft < c.scrollWidth - c.clientWidth - 1)
                          d.push(r.left + r.width / 2 - (b.left + c.clientWidth / 2));
                        if (c.scrollTop > 1 && c.scrollTop < c.scrollHeight - c.clientHeight - 1)
                          d.push(r.top + r.height / 2 - (topo + fundo) / 2);
                        return d;""")
                self.assertTrue(all(d == 0 or not isinstance(d, str) and abs(d) < 2 for d in desvios), desvios)
                # Words of every length leave the box where it was.
                self.assertEqual(len(topos), 1, topos)
                tela_normal()

    def test_a_secao_da_arvore_numa_vista(self):
        """With its heading at the top of the window, the tree's section,
        its controls, the words of a move and the tree's box, fits in it."""
        for nome_tela, largura, altura, zoom in [("1280x960", 1280, 960, 1), ("1280x960 at 200%", 1280, 960, 2),
                                                 ("1024x768", 1024, 768, 1)]:
            with self.subTest(nome_tela):
                self.setUp()
                tela(largura, altura, zoom)
                enche(100)
                self.js("document.getElementById('titulo-arvore').scrollIntoView()")
                self.quadro()
                self.assertLessEqual(self.js(
                    "return document.getElementById('caixa-arvore').getBoundingClientRect().bottom - innerHeight"), 0)
                # A window made lower, no narrower: the box follows.
                tela(largura, altura * 5 // 6, zoom)
                WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("""
                    document.getElementById('titulo-arvore').scrollIntoView();
                    return document.getElementById('caixa-arvore').getBoundingClientRect().bottom <= innerHeight"""))
                tela_normal()

    def test_o_no_que_se_move_na_parte_da_caixa_que_se_ve(self):
        """The box partly above the window: the moving node is brought into
        the part of it still on the screen."""
        tela(375, 812, 2)
        enche(100)
        self.js("""const c = document.getElementById('caixa-arvore');
            scrollBy(0, c.getBoundingClientRect().top + c.clientHeight / 2); fila.comando('retira');""")
        fora = []
        while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
            self.js("document.getElementById('proximo').click()")
            self.quadro()
            # Near the root the box cannot scroll up far enough.
            fora += self.js("""const r = document.querySelector('#arvore g.no.movendo').getBoundingClientRect();
                const c = document.getElementById('caixa-arvore');
                return c.scrollTop > 0 && c.scrollTop < c.scrollHeight - c.clientHeight &&
                  (r.top < 0 || r.bottom > innerHeight) ? [r.top] : []""")
            vistos = self.js("return document.getElementById('caixa-arvore').scrollTop")
        self.assertGreater(vistos, 0)
        self.assertEqual(fora, [])
        tela_normal()

    def test_esvaziar_nao_deixa_explicacao(self):
        """Empty the queue, after a change or during a script: no words of
        a move stay under an empty tree."""
        for nome, faz in [("after a change", lambda: self.digita("insere 1 A", "insere 2 B")),
                          ("during a script", lambda: self.cola("comando", "insere 1 A\ninsere 2 B\ninsere 3 C"))]:
            with self.subTest(nome):
                self.setUp()
                faz()
                self.assertNotEqual(self.texto("porque"), "")
                clica("esvazia")
                self.assertEqual((self.texto("porque"), self.arvore(), self.texto("onde")), ("", [], ""))

    def test_armadilha_ao_voltar_mostra_a_saida_desse_estado(self):
        self.digita("insere 5 A", "retira", "insere 3 B")
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("return fila.temReserva()"))
        self.js("fila.armaFalha()")
        clica("volta")
        self.assertEqual((self.texto("estado"), self.texto("saida")), ("state 2 of 3", "Prio: 5 \tNome: A\n"))
        self.assertIn("The module stopped with an error", self.texto("aviso"))

    def test_a_descricao_do_comando_e_curta(self):
        enche(100)
        self.digita("heap")
        descricao = self.js("""const c = document.getElementById('comando');
            return c.getAttribute('aria-describedby').split(' ').map(i => document.getElementById(i).textContent).join(' ')""")
        self.assertLess(len(descricao), 200)
        self.assertTrue(descricao.startswith("100 lines of output, the first: 0) Prio: "), descricao)
        # A refusal that quotes a word of a thousand bytes.
        self.js("fila.comando('y'.repeat(1000))")
        self.assertGreater(len(self.texto("recusa")), 1000)
        self.assertLess(len(self.texto("resumo")), 200)

    def test_a_sessao_volta_ao_recarregar(self):
        """A reload, or the browser's Back and then Forward, finds the
        session again: its states, its numbers, its typed lines."""
        for nome, sai in [("reload", lambda: NAVEGADOR.refresh()),
                          ("Back and Forward", lambda: (NAVEGADOR.get("about:blank"), NAVEGADOR.back()))]:
            with self.subTest(nome):
                self.setUp()
                self.digita("insere 5 Ana", "insere 7 Bo", "xyz", "retira")
                clica("volta")
                sai()
                WebDriverWait(NAVEGADOR, 10).until(
                    lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
                self.assertEqual((self.texto("estado"), self.js("return fila.array()")),
                                 ("state 2 of 3", [[7, "Bo"], [5, "Ana"]]))
                self.assertIn("its 3 states were kept", self.texto("aviso"))
                clica("avanca")
                self.assertEqual(self.texto("saida"), "Prio: 7 \tNome: Bo\n")
                self.digita("foo")
                self.assertEqual(self.texto("recusa"), "fila_triagem: line 5: unknown command 'foo'; ajuda lists them\n")
                campo = NAVEGADOR.find_element(By.ID, "comando")
                campo.send_keys(Keys.ARROW_UP, Keys.ARROW_UP)
                self.assertEqual(campo.get_attribute("value"), "retira")
        # The states kept every so often are found again too: Back from
        # the last of 200 replays no more lines than they are apart.
        self.setUp()
        self.js("for (let i = 0; i < 200; i++) fila.comando(i % 2 ? 'retira' : 'insere 1 A');")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.js("""window.maior = 0; const p = fila.pagina; const r = p.reconstroi.bind(p);
            p.reconstroi = (i) => { const n = r(i); maior = Math.max(maior, n); return n; };
            for (let i = 0; i < 200; i++) document.getElementById('volta').click();""")
        self.assertEqual(self.texto("estado"), "state 0 of 200")
        self.assertLessEqual(self.js("return maior"), self.js("return ESTADOS_POR_PONTO"))
        # Opened anew, the page starts empty.
        self.setUp()
        self.assertEqual(self.texto("estado"), "state 0 of 0")

    def test_uma_sessao_grande_demais_guarda_a_fila(self):
        self.js("""fila.comando('insere 1 Ana'); fila.comando('insere 9 Bo');
            const espacos = ' '.repeat(1000);
            for (let i = 0; i < 6000; i++) fila.comando('altera' + espacos + (i % 2 ? 1 : 2) + ' Ana');""")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertEqual((self.texto("estado"), self.js("return fila.array()")), ("state 0 of 0", [[9, "Bo"], [1, "Ana"]]))
        self.assertIn("its queue was kept, but not the states before it", self.texto("aviso"))
        self.digita("foo")
        self.assertEqual(self.texto("recusa"), "fila_triagem: line 6003: unknown command 'foo'; ajuda lists them\n")

    def test_nomes_que_se_pareceriam_no_no(self):
        """Names cut to the same start are told apart: each keeps as much
        of its start as tells it from the others, or is shown whole."""
        casos = [
            (["Gabriela Souza", "Gabriela Sousa"], ["Gabriela Souz…", "Gabriela Sous…"]),
            (["Gabrielle", "Gabriella"], ["Gabrielle", "Gabriella"]),
            (["Maximiliano Souza", "Maximiliano Souza"], ["Maximiliano…", "Maximiliano…"]),
            (["Maximiliano Souza", "Rui"], ["Maximiliano…", "Rui"]),
        ]
        for nomes, rotulos in casos:
            with self.subTest(nomes):
                self.setUp()
                self.digita(*[f"insere {9 - i} {n}" for i, n in enumerate(nomes)])
                if NAVEGADOR.find_element(By.ID, "pula").is_enabled():
                    clica("pula")
                self.assertEqual(self.js("return [...document.querySelectorAll('#arvore text.nome')]"
                                         ".map(t => t.textContent)"), rotulos)

    def test_a_ordem_de_chamada_uma_linha_por_entrada(self):
        tela(1280, 960)
        enche(100)
        linhas = self.js("""const o = document.getElementById('ordem');
            return o.scrollHeight / parseFloat(getComputedStyle(o).lineHeight)""")
        self.assertAlmostEqual(linhas, 100, delta=1.5)
        tela_normal()


    def test_pula_durante_toca_para_o_relogio(self):
        self.relogio_falso()
        self.digita("insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D")
        clica("toca")
        self.assertEqual((self.texto("toca"), len(self.pendentes())), ("Pause", 1))
        clica("pula")
        self.assertEqual((self.texto("toca"), self.pendentes()), ("Play", []))

    def test_o_que_se_pede_depois_de_dois_roteiros(self):
        """A script pasted while another runs, then a command typed while
        the first's rest still runs: the second script then runs at once,
        unanimated, and the command after it."""
        self.relogio_falso()
        self.cola("comando", "insere 1 A\ninsere 2 B\n" + "consulta\n" * 1000)
        self.cola("comando", "insere 4 D\ninsere 5 E")
        self.digita("tamanho")
        esperas = []
        while self.js("return document.body.dataset.roteiro") == "1":
            esperas.append(self.tique())
        self.assertEqual(set(esperas), {0})
        self.assertEqual(self.js("return fila.array().length"), 4)
        self.assertEqual(self.texto("saida"), "4 of 100\n")


    def test_volta_com_a_fila_vazia_nos_estados_guardados(self):
        """A queue that is empty where a state is kept is kept all the same:
        going Back replays no more lines than the states kept apart."""
        self.js("for (let i = 0; i < 300; i++) fila.comando(i % 2 ? 'retira' : 'insere 1 A');")
        self.js("""window.maior = 0; const p = fila.pagina; const r = p.reconstroi.bind(p);
            p.reconstroi = (i) => { const n = r(i); maior = Math.max(maior, n); return n; };
            for (let i = 0; i < 300; i++) document.getElementById('volta').click();""")
        self.assertEqual((self.texto("estado"), self.js("return fila.array()")), ("state 0 of 300", []))
        self.assertLessEqual(self.js("return maior"), self.js("return ESTADOS_POR_PONTO"))


    def test_a_resposta_de_um_roteiro_longo_fica_limitada(self):
        """Past MAIOR_RESPOSTA characters of answer, its oldest lines give way, while the
        script runs too, and the page says how many."""
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.relogio_falso()
        self.cola("comando", "ajuda\n" * 2000)
        maior = self.js("return MAIOR_RESPOSTA")
        while self.js("return document.body.dataset.roteiro") == "1":
            self.assertLessEqual(len(self.texto("saida")), maior)
            self.tique()
        self.assertLessEqual(len(self.texto("saida")), maior)
        self.assertRegex(self.texto("aviso"), r"^The first \d+ lines of its answer are not shown\.$")
        cdp("Emulation.setEmulatedMedia", features=[])

    def test_um_clique_na_visao_leva_a_arvore_ate_la(self):
        """Where the overview is clicked comes to the middle of the tree's
        box, across and, where the box scrolls down, down."""
        for nome_tela, largura, altura, zoom in [("1280x960", 1280, 960, 1), ("375x812 at 200%", 375, 812, 2)]:
            with self.subTest(nome_tela):
                self.setUp()
                tela(largura, altura, zoom)
                enche(100)
                self.js("document.getElementById('visao').scrollIntoView()")
                self.quadro()
                visao = NAVEGADOR.find_element(By.ID, "visao")
                self.js("""const v = document.getElementById('visao');
                    v.addEventListener('click', (ev) => { const r = v.getBoundingClientRect();
                      window.onde = [(ev.clientX - r.left) / r.width, (ev.clientY - r.top) / r.height]; },
                      {capture: true});""")
                ActionChains(NAVEGADOR).move_to_element_with_offset(
                    visao, int(visao.rect["width"] * 0.3), int(visao.rect["height"] * 0.1)).click().perform()
                onde, meio, desce = self.js("""const c = document.getElementById('caixa-arvore');
                    return [onde, [(c.scrollLeft + c.clientWidth / 2) / c.scrollWidth,
                                   (c.scrollTop + c.clientHeight / 2) / c.scrollHeight],
                            c.scrollTop > 0 && c.scrollTop < c.scrollHeight - c.clientHeight]""")
                self.assertGreater(onde[0], 0.7)
                self.assertAlmostEqual(meio[0], onde[0], delta=0.005)
                if zoom == 2:
                    self.assertTrue(desce)
                    self.assertAlmostEqual(meio[1], onde[1], delta=0.005)
                tela_normal()


    def test_uma_resposta_nova_mostrada_do_inicio(self):
        enche(100)
        self.digita("heap")
        self.js("document.getElementById('resposta').scrollTop = 500")
        # The box's scroll event comes with the next frame.
        self.quadro()
        self.digita("lista")
        self.assertEqual(self.js("return document.getElementById('resposta').scrollTop"), 0)

    def test_a_visao_aparece_sem_mudar_a_janela(self):
        enche(100)
        self.quadro()
        self.assertGreater(self.js("return document.getElementById('visao').getBoundingClientRect().width"), 0)


    def test_uma_armadilha_durante_um_roteiro_nao_o_termina(self):
        """A line that traps is not carried out, and the script goes on."""
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script("return fila.temReserva()"))
        self.relogio_falso()
        self.cola("comando", "insere 1 A\ninsere 2 B\ninsere 3 C\ninsere 0 D")
        self.js("fila.armaFalha()")
        while self.js("return document.body.dataset.roteiro") == "1":
            self.tique()
        self.assertEqual(self.js("return fila.array()"), [[2, "B"], [1, "A"], [0, "D"]])
        self.assertNotIn("sai", self.texto("aviso"))


    def test_o_resto_de_uma_vez_na_ultima_linha(self):
        """Run the rest at once while the script's last change plays: the
        change goes to its end, and the tree is the queue as it is."""
        self.relogio_falso()
        self.cola("comando", "insere 1 A\ninsere 2 B")
        clica("resto")
        self.assertEqual((self.texto("onde"), self.arvore()[0][2]), ("move 1 of 1", "B"))


    def test_a_resposta_de_um_roteiro_cresce_sem_ser_refeita(self):
        """While a script plays, its answer's new lines are added to what is
        shown; what was shown stays as it was."""
        self.relogio_falso()
        self.cola("comando", "insere 1 A\nconsulta\ninsere 2 B\nconsulta\ninsere 3 C")
        self.js("document.getElementById('saida').firstChild.marca = 1")
        self.tique()
        self.tique()
        self.assertEqual(self.texto("saida"), "Prio: 1 \tNome: A\nPrio: 2 \tNome: B\n")
        self.assertEqual(self.js("return document.getElementById('saida').firstChild.marca"), 1)


class Captura(Base):
    """The documentation's screenshots, taken when CAPTURA names a folder."""

    @unittest.skipUnless(CAPTURA, "CAPTURA not set")
    def test_capturas(self):
        tela(1280, 1300)
        nomes = ["Tuvek", "Rasomi", "Dolvet", "Oprun", "Welmur", "Yaz", "Ilse", "Bruno", "Caio", "Dora"]
        self.js("""for (let i = 0; i < 30; i++)
            fila.comando('insere ' + (i * 7) % 23 + ' ' + arguments[0][i % 10] + (i >= 10 ? i : ''));""", nomes)
        self.digita("insere 21 Ana")
        clica("proximo")
        self.js("document.getElementById('titulo-comando').scrollIntoView()")
        NAVEGADOR.save_screenshot(os.path.join(CAPTURA, "pagina.png"))
        self.setUp()
        tela(375, 812)
        self.js("document.getElementById('demonstracao').click()")
        self.digita("insere 9 Ana")
        clica("proximo")
        self.js("document.getElementById('lances').scrollIntoView()")
        NAVEGADOR.save_screenshot(os.path.join(CAPTURA, "pagina_telefone.png"))
        # The source beside the tree, one move into a removal.
        tela(1280, 900)
        self.setUp()
        self.js("""for (const [p, n] of arguments[0]) fila.comando('insere ' + p + ' ' + n)""",
                [[9, "Ana"], [7, "Bruno"], [8, "Caio"], [3, "Dora"], [5, "Ilse"], [6, "Yaz"], [2, "Tuvek"],
                 [4, "Oprun"]])
        self.digita("retira")
        clica("proximo")
        self.quadro()
        self.js("document.getElementById('titulo-arvore').scrollIntoView()")
        NAVEGADOR.save_screenshot(os.path.join(CAPTURA, "pagina_fonte.png"))
        tela_normal()


# The module's source beside the tree. The reports' kinds, the module's
# text, its operations and the console's commands are read from the files
# themselves, as the page reads its source from the file it was built with.
RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def do_projeto(*partes):
    with open(os.path.join(RAIZ, *partes), encoding="utf-8") as f:
        return f.read()


FONTE = do_projeto("src", "FilaPrioridadeHeap.cpp")
LINHAS_DA_FONTE = FONTE.split("\n")
TIPO = {nome: int(valor) for nome, valor in re.findall(r"\bX\((\w+), (\d+)\)", do_projeto("src", "passos.h"))}
INICIOS = (TIPO["inicio_subida"], TIPO["inicio_descida"])


def funcoes_da_fonte():
    """[name, first line, last line] of each function defined in the
    module, each on a line of its own that opens its body, up to the line
    that closes it at the start of a line (or the same line)."""
    funcoes = []
    for n, linha in enumerate(LINHAS_DA_FONTE, 1):
        m = re.match(r"^(?!static_assert)[A-Za-z][^;(]*\b(\w+)\(.*\)\s*(?:const\s*)?\{", linha)
        if m:
            fim = n if linha.rstrip().endswith("}") else LINHAS_DA_FONTE.index("}", n) + 1
            funcoes.append([m.group(1), n, fim])
    return funcoes


FUNCOES = funcoes_da_fonte()


def funcao_da_linha(linha):
    return next(nome for nome, inicio, fim in FUNCOES if inicio <= linha <= fim)


# The module's operation each console command that changes the queue is
# built on, as fila_triagem --comandos gives its table.
OPERACAO_DO_COMANDO = {c["palavra"]: c["operacao"] for c in COMANDOS if c["muda"] == "1"}


def comparacao_na_linha(texto):
    """The comparison COMPARA marks on a line, as (left, operator, right)."""
    inicio = texto.index("COMPARA(") + len("COMPARA(")
    nivel, fim = 1, inicio
    while nivel:
        nivel += {"(": 1, ")": -1}.get(texto[fim], 0)
        fim += 1
    esquerda, operador, direita = re.fullmatch(r"(.+?)\s+(<=|>=|<|>)\s+(.+)", texto[inicio:fim - 1]).groups()
    return esquerda, operador, direita


# The operator with its two sides swapped.
TROCADO = {"<": ">", ">": "<", "<=": ">=", ">=": "<="}
# Where each kind of report is made: (its code, the function whose body
# makes it), read from the source.
# A rise whose first pair its caller has already compared (called with
# ja_sobe true) tells its first step with the caller's comparison.
FEITOS = {(TIPO[nome], funcao_da_linha(n)) for n, linha in enumerate(LINHAS_DA_FONTE, 1)
          for nome in re.findall(r"\bPASSO(?:_AQUI)?\(fp, passo_(\w+)", linha)} | {
    (TIPO["sobe"], funcao_da_linha(n)) for n, linha in enumerate(LINHAS_DA_FONTE, 1)
    if re.search(r"\bpromoverElemento\(.*, true\)", linha)}


# The lit lines of the source as shown: [line, its text, the values beside
# it, the function it is shown in]; the functions shown; and how many lines
# not lit have values or are marked as the step's.
ACESAS = """return [[...document.querySelectorAll('#fonte-codigo .linha-fonte.acesa')].map(e =>
    [Number(e.dataset.linha), e.querySelector('code').textContent,
     [...e.querySelectorAll('.valores span')].map(s => s.textContent), e.closest('.funcao').dataset.funcao]),
  [...document.querySelectorAll('#fonte-codigo .funcao')].map(f => f.dataset.funcao),
  document.querySelectorAll('#fonte-codigo .linha-fonte:not(.acesa) .valores span, ' +
                            '#fonte-codigo .linha-fonte:not(.acesa)[aria-current]').length]"""


def comandos_ao_acaso(semente, n):
    """Commands that move the queue, with few names and priorities, so that
    ties and identical entries come often, and some refused."""
    sorte = random.Random(semente)
    nomes = ["Ana", "Bia", "Caio", "Duda", "Eva", "Fabio"]
    palavras = {"prioridade": lambda: str(sorte.randint(0, 5)), "nome": lambda: sorte.choice(nomes)}
    # Every command of the console's table that changes the queue, and no
    # other word, with its weight; its line written as the table says.
    pesos = {"insere": 50, "retira": 15, "altera": 20, "remove": 15}
    tomam = {c["palavra"]: c["argumentos"].split() for c in COMANDOS if c["muda"] == "1"}
    assert sorted(pesos) == sorted(tomam), (pesos, tomam)
    linhas = []
    for _ in range(n):
        r = sorte.random() * sum(pesos.values())
        palavra = next(p for p, peso in pesos.items() if (r := r - peso) < 0)
        linha = " ".join([palavra] + [palavras[a]() for a in tomam[palavra]])
        # Blanks before, between and after the words, which the console allows.
        linha = sorte.choice([" ", " ", "\t"]).join(linha.split(" "))
        linhas.append(sorte.choice(["", "", "", " ", "\t "]) + linha + sorte.choice(["", "", " \t"]))
    return linhas


class FonteAoLado(Base):
    """Beside the tree, the module's own source: the operation a command
    called and the moves it went through, with each step's lines lit, the
    values of its reports beside them."""

    def acesas(self):
        return self.js(ACESAS)

    def confere_relato(self, relato):
        """The line a report carries is the module's line that made it: for
        a start, the first of its move's body; else the line of the
        comparison it tells of, of the two priorities it compared."""
        tipo, a, b, prio_a, prio_b, linha = relato
        nome = next(n for n, v in TIPO.items() if v == tipo)
        texto = LINHAS_DA_FONTE[linha - 1]
        funcao = funcao_da_linha(linha)
        self.assertIn((tipo, funcao), FEITOS, (relato, texto))
        if tipo in INICIOS:
            self.assertEqual(linha, next(i for n, i, _ in FUNCOES if n == funcao) + 1, (relato, texto))
            self.assertIn(f"passo_{nome}", texto)
            return
        esquerda, operador, direita = comparacao_na_linha(texto)
        # The moving entry's priority on one side, or for a choice the left
        # child's, so that the comparison reads as the other's against it.
        proprio = "pa" if tipo == TIPO["escolhe_filho"] else "prio"
        if re.fullmatch(r"(?:\w+\.)?" + proprio, esquerda):
            esquerda, operador, direita = direita, TROCADO[operador], esquerda
        self.assertRegex(direita, r"^(?:\w+\.)?" + proprio + "$", (relato, texto))
        # "Strictly larger than it", or its opposite: what each report tells.
        self.assertIn(operador, (">", "<="), (relato, texto))
        if tipo != TIPO["escolhe_filho"]:
            maior = prio_b > prio_a
            self.assertEqual(maior, tipo in (TIPO["fica_sob_pai"], TIPO["desce"]), relato)

    def confere_valores(self, texto, relato):
        """The values beside a report's line are the module's: the
        positions it names, in its order, and the priorities it compared."""
        _, a, b, prio_a, prio_b, _ = relato
        lugares = list(dict.fromkeys([a, b]))
        self.assertEqual([int(k) for k in re.findall(r"\[(\d+)\]", texto)], lugares, (texto, relato))
        self.assertEqual([int(p) for p in re.findall(r"(?<![\d\[-])-?\d+(?![\d\]])", texto)],
                         [prio_a, prio_b][:len(lugares)], (texto, relato))

    def confere_quadros(self, relatos, acesas_por_quadro, onde):
        """The states of a change, move by move, light the module's reports
        in their order, each once: the first state no move, each later one
        the move that begins it, after no report but a choice of a child,
        which goes with the comparison after it; each lit line with the
        values of its reports beside it."""
        resto = list(relatos)
        for e, acesas in enumerate(acesas_por_quadro):
            k = sum(len(valores) for _, _, valores, _ in acesas)
            seus, resto = resto[:k], resto[k:]
            tipos = [r[0] for r in seus]
            movimentos = [i for i, tipo in enumerate(tipos) if tipo in (TIPO["sobe"], TIPO["desce"])]
            self.assertEqual(len(movimentos), 1 if e else 0, (onde, e, seus))
            if e:
                self.assertTrue(all(tipo == TIPO["escolhe_filho"] for tipo in tipos[:movimentos[0]]), (onde, e, seus))
            self.assertNotEqual(tipos[-1:], [TIPO["escolhe_filho"]], (onde, e, seus))
            por_linha = {}
            for r in seus:
                por_linha.setdefault(r[5], []).append(r)
            self.assertEqual(sorted(por_linha), sorted(n for n, _, _, _ in acesas), (onde, e, seus))
            for n, _, valores, _ in acesas:
                self.assertEqual(len(valores), len(por_linha[n]), (onde, e, n))
                for texto, r in zip(valores, por_linha[n]):
                    self.confere_valores(texto, r)
        self.assertEqual(resto, [], onde)

    def test_cada_comando_que_muda_a_fila_com_a_sua_operacao(self):
        """The page has the console's command table, and knows for every
        command that changes the queue, and for none other, the module's
        operation it calls: one whose queue the header does not take as
        const."""
        self.assertEqual(self.js("return COMANDOS"), [
            {"palavra": c["palavra"], "argumentos": c["argumentos"].split(), "muda": c["muda"] == "1",
             "operacao": c["operacao"]} for c in COMANDOS])
        self.assertIn("insere", OPERACAO_DO_COMANDO)
        self.assertEqual(self.js("return Object.fromEntries(COMANDOS.map(c => [c.palavra, operacaoDoComando(c.palavra)]))"),
                         {c["palavra"]: OPERACAO_DO_COMANDO.get(c["palavra"]) for c in COMANDOS})
        mudam = set(re.findall(r"^FILAPRIO_API int (\w+)\(FilaPrio \*fp", do_projeto("include", "FilaPrioridadeHeap.h"),
                               re.M))
        self.assertLessEqual(set(OPERACAO_DO_COMANDO.values()), mudam)

    def test_a_fonte_e_o_arquivo_e_as_suas_funcoes(self):
        self.assertEqual(self.js("return document.getElementById('fonte-do-modulo').content.textContent"), FONTE)
        self.assertEqual(self.js("return fila.funcoes()"), FUNCOES)
        nomes = [n for n, _, _ in FUNCOES]
        for operacao in re.findall(r"^FILAPRIO_API \w+ \*?(\w+)\(", do_projeto("include", "FilaPrioridadeHeap.h"), re.M):
            self.assertIn(operacao, nomes)
        # And every function that makes a report of a move.
        for _, movimento in FEITOS:
            self.assertIn(movimento, nomes)
        # Nothing is lit while no change is shown, and the box says so; empty,
        # it is out of the Tab order.
        self.assertEqual(self.acesas(), [[], [], 0])
        self.assertIn("No change is shown", self.texto("fonte-cadeia"))
        self.assertEqual(self.js("return document.getElementById('fonte-codigo').tabIndex"), -1)
        self.digita("insere 1 A")
        self.assertEqual(self.js("return document.getElementById('fonte-codigo').tabIndex"), 0)

    # Texts the module could come to hold, and the functions found in them:
    # [name, first line, last line, the names it calls].
    TEXTOS = [
        ("braces and names in comments, literals and directives",
         '// f(void) {\n/* g() {\n} */\n#define H(x) { \\\n  x(); }\nint f(int a) {\n'
         '    const char *s = "}{ k(";\n    char c = \'}\', d = \'\\\'\';\n    return m(a, "\\"}");\n}\n',
         [["f", 6, 10, ["m"]]]),
        ("a record, a declaration, a template and a function on one line",
         'struct p {\n    int q(int);\n};\nstatic_assert(sizeof(p) > 0, "x");\nstruct r {\n};\nint g(int);\n'
         'template <int n>\nstatic int h(int a) {\n    if (a) return g(a);\n    return h<n>(a);\n}\n'
         'void k(p *x) { delete x; }\n',
         [["h", 9, 12, ["g"]], ["k", 13, 13, []]]),
        ("tabs, CR LF, an attribute, a parameter that is a function, a name with _ and a comment before the body",
         'static __attribute__((unused)) int\t_f(int (*g)(int))\r\n{\r\n\treturn g(1);\r\n}\r\n'
         'int h(void) /* h */ {\n    return _f(0);\n}\n',
         [["_f", 1, 4, ["g"]], ["h", 5, 7, ["_f"]]]),
    ]

    def test_as_funcoes_achadas_no_texto(self):
        # The functions on the way from one to another, one that calls
        # itself among them.
        self.assertEqual(self.js("""const funcoes = funcoesDoTexto(arguments[0]);
            return Fonte.prototype.caminho.call({porNome: new Map(funcoes.map(f => [f.nome, f]))}, 'a', ['c'])""",
                                 "void c() {}\nvoid d() {}\nvoid b(int n) {\n    if (n) b(n - 1);\n    c();\n}\n"
                                 "void a() {\n    d();\n    b(2);\n    a();\n}\n"), ["a", "b", "c"])
        for nome, texto, funcoes in self.TEXTOS:
            with self.subTest(nome):
                achadas = self.js("""return funcoesDoTexto(arguments[0]).map(f =>
                    [f.nome, f.inicio, f.fim, f.chamadas.map(c => c.nome).filter(n => !['if', 'return'].includes(n))])""",
                                  texto)
                self.assertEqual(achadas, funcoes)

    def test_a_linha_acesa_de_cada_relato(self):
        """On random commands with ties: each report's line holds the
        comparison it tells of, and each state of each change lights the
        lines of its reports, in the operation's functions, with the
        reports' values beside them."""
        vistos = set()
        for semente in (30, 31):
            with self.subTest(semente=semente):
                self.setUp()
                feitos = self.js("""const p = fila.pagina, feitos = [];
                    for (const linha of arguments[0]) {
                      p.comando(linha);
                      const estados = [], n = Math.max(1, p.quadros.length);
                      for (let e = 0; e < n; e++) {
                        if (e > 0) document.getElementById('proximo').click();
                        estados.push(new Function(arguments[1])());
                      }
                      feitos.push([linha, fila.relatos(), p.quadros.length > 1 || p.palavras.length > 0, estados,
                                   document.getElementById('fonte-cadeia').textContent,
                                   [...document.querySelectorAll('#fonte-codigo .funcao')].map(f => [f.dataset.funcao,
                                     [...f.querySelectorAll('.linha-fonte')].map(l =>
                                       [Number(l.dataset.linha), l.querySelector('.numero').textContent])])]);
                    }
                    return feitos;""", comandos_ao_acaso(semente, 250), ACESAS)
                for linha, relatos, mudou, estados, cadeia, blocos in feitos:
                    for relato in relatos:
                        self.confere_relato(relato)
                        vistos.add((relato[0], funcao_da_linha(relato[5])))
                    if not relatos or not mudou:
                        self.assertEqual((estados, blocos), ([[[], [], 0]], []), linha)
                        continue
                    self.confere_quadros(relatos, [acesas for acesas, _, _ in estados], linha)
                    operacao = OPERACAO_DO_COMANDO[linha.split()[0]]
                    for acesas, mostradas, sobras in estados:
                        self.assertEqual(sobras, 0, linha)
                        for n, texto, _, funcao in acesas:
                            self.assertEqual((texto, funcao), (LINHAS_DA_FONTE[n - 1], funcao_da_linha(n)))
                        # The operation first, then each function it calls on
                        # the way to the lines lit.
                        self.assertEqual(mostradas[0], operacao, linha)
                        self.assertEqual(len(set(mostradas)), len(mostradas), mostradas)
                        self.assertEqual(cadeia, " → ".join(mostradas))
                        corpos = {n: "\n".join(LINHAS_DA_FONTE[i - 1:f]) for n, i, f in FUNCOES}
                        for k, funcao in enumerate(mostradas[1:], 1):
                            self.assertTrue(any(re.search(r"\b" + funcao + r"\(", corpos[antes])
                                                for antes in mostradas[:k]), (funcao, mostradas))
                        self.assertTrue({funcao_da_linha(r[5]) for r in relatos} <= set(mostradas))
                    # Each function shown whole, each line with its number.
                    limites = {n: (i, f) for n, i, f in FUNCOES}
                    self.assertEqual(blocos, [[n, [[k, str(k)] for k in range(limites[n][0], limites[n][1] + 1)]]
                                              for n, _ in blocos], linha)
        # Every place a report is made, the random commands went through.
        self.assertEqual(vistos, FEITOS)

    def test_a_linha_segue_passo_toca_a_velocidade_e_volta(self):
        linhas = ["insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D", "insere 5 E", "insere 6 F", "insere 7 G",
                  "insere 8 H"]

        def visto():
            return [[n, v] for n, _, v, _ in self.acesas()[0]]

        # Each state's lines, Step by Step, to be lit the same way by Play.
        self.digita(*linhas)
        acesas = [self.acesas()[0]]
        while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
            clica("proximo")
            acesas.append(self.acesas()[0])
        self.assertEqual(len(acesas), 4)
        self.confere_quadros(self.js("return fila.relatos()"), acesas, linhas[-1])
        estados = [[[n, v] for n, _, v, _ in a] for a in acesas]

        def esperado(e):
            return estados[e]

        self.setUp()
        self.js(RELOGIO_FALSO)
        self.digita(*linhas)

        # Each state's own lines: its reports' values, which change from
        # state to state even where the line stays. A step moves the light:
        # the lines shown stay the same elements.
        self.assertEqual(visto(), esperado(0))
        self.js("document.querySelector('#fonte-codigo .linha-fonte').marca = 1")
        clica("proximo")
        self.assertEqual(visto(), esperado(1))
        self.assertEqual(self.js("return document.querySelector('#fonte-codigo .linha-fonte').marca"), 1)
        self.js("document.getElementById('velocidade').value = 10")
        clica("toca")
        self.assertEqual((self.js("return pendentes()"), visto()), ([100], esperado(1)))
        self.js("tique()")
        self.assertEqual(visto(), esperado(2))
        # A new speed: the next move waits for it, and the light with it.
        self.js("""const v = document.getElementById('velocidade'); v.value = 1;
                   v.dispatchEvent(new Event('input'));""")
        self.assertEqual((self.js("return pendentes()"), visto()), ([1000], esperado(2)))
        self.js("tique()")
        self.assertEqual(visto(), esperado(3))
        # Back and Forward show states, not moves: nothing is lit.
        clica("volta")
        self.assertEqual(self.acesas(), [[], [], 0])
        clica("avanca")
        self.assertEqual(self.acesas(), [[], [], 0])
        # A change that makes no move lights its one state.
        self.digita("insere 0 I")
        self.confere_quadros(self.js("return fila.relatos()"), [self.acesas()[0]], "insere 0 I")
        # A line that changes nothing leaves no light.
        self.digita("lista")
        self.assertEqual(self.acesas(), [[], [], 0])

    def test_a_linha_acesa_fica_a_vista_na_caixa(self):
        """Down a long walk, each lit line is scrolled into the source's box."""
        tela(1280, 600)
        enche(60)
        fora, rolagens = [], []
        # A walk down; the same again with the box scrolled to its end, where
        # the first lines lit are above it; and, from the box's start, an
        # alteration that sinks the entry at [1], whose first move lights a
        # line in recolocaElemento, in view, and one below it, in
        # rebaixarElemento.
        for comando, rolagem in [("retira", None), ("retira", "end"), (None, "start")]:
            self.js("""const c = document.getElementById('fonte-codigo');
                if (arguments[1]) c.scrollTop = arguments[1] === 'end' ? c.scrollHeight : 0;
                document.getElementById('fonte').scrollIntoView();
                fila.comando(arguments[0] || 'altera -2147483648 ' + fila.array()[1][1])""", comando, rolagem)
            antes = -1
            while True:
                self.quadro()
                f, rolagem, maximo, desvio, ultima = self.js("""const caixa = document.getElementById('fonte-codigo'),
                      c = caixa.getBoundingClientRect(), acesas = [...caixa.querySelectorAll('.linha-fonte.acesa')];
                    return [acesas.filter(e => { const r = e.getBoundingClientRect();
                              return r.top < c.top - 1 || r.bottom > c.bottom + 1; }).map(e => e.dataset.linha),
                            caixa.scrollTop, caixa.scrollHeight - caixa.clientHeight,
                            acesas[0].getBoundingClientRect().top - c.top - caixa.clientHeight / 3,
                            acesas[acesas.length - 1].getBoundingClientRect().bottom - c.bottom]""")
                fora += f
                # Where the box scrolled to them, the first lit line is a
                # third of the way down it, or higher with the last one at
                # the box's foot.
                if rolagem != antes and 0 < rolagem < maximo:
                    rolagens.append(round(desvio) if desvio > -2 or abs(ultima) > 2 else 0)
                antes = rolagem
                if not NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
                    break
                self.js("document.getElementById('proximo').click()")
        self.assertGreater(self.js("return document.getElementById('fonte-codigo').scrollTop"), 0)
        self.assertEqual(fora, [])
        self.assertNotEqual(rolagens, [])
        self.assertTrue(all(abs(d) <= 2 for d in rolagens), rolagens)
        # The box scrolled by hand stays where it was while the light does
        # not move, through a new layout of the window.
        self.js("document.getElementById('fonte-codigo').scrollTop = 0")
        tela(1280, 700)
        self.quadro()
        self.js("fila.pagina.mostra()")
        self.quadro()
        self.assertEqual(self.js("return document.getElementById('fonte-codigo').scrollTop"), 0)
        tela_normal()

    def test_o_leitor_de_tela_ouve_a_linha_e_os_valores(self):
        self.digita("insere 1 A", "insere 2 B", "insere 3 C")
        clica("pula")
        [sobe] = [r for r in self.js("return fila.relatos()") if r[0] == TIPO["sobe"]]
        linha = sobe[5]
        # The values are those shown beside the line.
        [[_, _, [valores], _]] = self.acesas()[0]
        self.confere_valores(valores, sobe)
        self.assertEqual(self.texto("anuncio"),
                         "Move 1 of 1. It rises past its parent [0] B: 2 < 3. It is at the root. "
                         f"Line {linha}, in {funcao_da_linha(linha)}: {LINHAS_DA_FONTE[linha - 1].strip()} "
                         f"({valores}).")
        self.assertEqual(self.js("return [...document.querySelectorAll('[aria-live], [role=status]')].map(e => e.id)"),
                         ["anuncio"])
        self.assertEqual(self.js("return document.querySelector('.linha-fonte.acesa').getAttribute('aria-current')"),
                         "step")
        # Folded, the source is not read out.
        self.js("document.getElementById('fonte').open = false")
        self.digita("insere 4 D")
        clica("pula")
        self.assertEqual(self.texto("anuncio"), "Move 2 of 2. It rises past its parent [0] C: 3 < 4. It is at the root.")
        # Two reports on one line: the last rise and the stop below a larger
        # parent are both told, in turn.
        self.setUp()
        self.digita("insere 9 Z", "insere 5 A", "insere 1 C", "insere 5 A", "insere 1 D", "insere 1 E", "insere 1 F",
                    "insere 6 N")
        clica("pula")
        relatos = self.js("return fila.relatos()")[-2:]
        self.assertEqual([r[0] for r in relatos], [TIPO["sobe"], TIPO["fica_sob_pai"]])
        [valores] = [v for n, _, v, _ in self.acesas()[0] if n == relatos[0][5]]
        self.assertEqual(len(valores), 2)
        for texto, relato in zip(valores, relatos):
            self.confere_valores(texto, relato)
        self.assertTrue(self.texto("anuncio").endswith(f"({valores[0]}; then {valores[1]})."), self.texto("anuncio"))

    def test_no_telefone_a_fonte_dobra_sob_a_arvore(self):
        tela(375, 812)
        self.setUp()
        enche(7)
        self.digita("retira")
        clica("proximo")
        lugar = """const f = document.getElementById('fonte'), c = document.getElementById('caixa-arvore');
            return [f.open, f.getBoundingClientRect().top >= c.getBoundingClientRect().bottom,
                    document.documentElement.scrollWidth - document.documentElement.clientWidth]"""
        self.assertEqual(self.js(lugar), [False, True, 0])
        self.js("document.querySelector('#fonte summary').click()")
        self.assertEqual(self.js(lugar), [True, True, 0])
        self.assertNotEqual(self.acesas()[0], [])
        # Opened down a long walk, the box shows the lit lines.
        tela(375, 812)
        self.setUp()
        enche(60)
        self.digita("retira")
        clica("proximo")
        clica("proximo")
        self.js("document.querySelector('#fonte summary').click()")
        self.quadro()
        self.assertEqual(self.js("""const c = document.getElementById('fonte-codigo').getBoundingClientRect();
            return [...document.querySelectorAll('#fonte-codigo .linha-fonte.acesa')].filter(e => {
              const r = e.getBoundingClientRect(); return r.top < c.top - 1 || r.bottom > c.bottom + 1; }).length"""), 0)
        tela_normal()

    def test_a_fonte_ao_lado_da_arvore_onde_ela_deixa_lugar(self):
        """Open, the source is beside the tree while the tree leaves it room,
        and under it when the tree needs the width, which the tree then has
        whole, with the overview still beside it; folded, it is under it."""
        casos = [
            # (screen, entries, folded, the source beside the tree, the tree scrolls, the overview shown)
            ((1280, 960), 15, False, True, False, False),
            ((1280, 960), 7, False, True, False, False),
            ((1280, 960), 31, False, False, True, True),
            ((1920, 1080), 31, False, False, False, False),
            ((1280, 960), 7, True, False, False, False),
        ]
        for (largura, altura), n, dobrada, ao_lado, rola, visao in casos:
            with self.subTest(tela=largura, entradas=n, dobrada=dobrada):
                tela(largura, altura)
                self.setUp()
                if dobrada:
                    self.js("document.getElementById('fonte').open = false")
                # The names of the projector's class; at 15 entries, of one letter.
                self.js("""const nomes = ["Tuvek", "Rasomi", "Dolvet", "Oprun", "Welmur", "Yaz", "Ilse", "Bruno",
                                       "Caio", "Dora"];
                    for (let i = 0; i <= arguments[0]; i++)
                      fila.comando('insere ' + (i * 7) % 23 + ' ' + (arguments[0] === 15 ? String.fromCharCode(65 + i)
                        : nomes[i % 10] + (i >= 10 ? i : '')));""", n)
                self.digita("retira")
                self.quadro()
                self.assertEqual(self.js("""const f = document.getElementById('fonte').getBoundingClientRect(),
                        caixa = document.getElementById('caixa-arvore'), c = caixa.getBoundingClientRect(),
                        v = document.getElementById('visao').getBoundingClientRect();
                    return [f.left >= c.right && f.top < c.bottom, f.top >= c.bottom,
                            caixa.scrollWidth > caixa.clientWidth, v.width > 0,
                            v.width === 0 || v.left >= c.right && v.top < c.bottom]"""),
                                 [ao_lado, not ao_lado, rola, visao, True])
                tela_normal()

    def test_axe_com_a_fonte_a_mostra(self):
        for nome_tela, largura, altura in [("1280x960", 1280, 960), ("375x812", 375, 812)]:
            for nome_esquema in ("light", "dark"):
                with self.subTest(f"{nome_tela}, {nome_esquema}"):
                    tela(largura, altura)
                    self.setUp()
                    esquema(nome_esquema)
                    self.js("document.getElementById('fonte').open = true")
                    enche(12)
                    self.digita("retira")
                    clica("proximo")
                    self.assertNotEqual(self.acesas()[0], [])
                    self.assertEqual(violacoes_axe(), [])
                    tela_normal()

    def test_a_fonte_entra_na_pagina_sem_poder_fechar_nem_rodar(self):
        """The source goes into the page as text: one that tries to close
        its element, open a script or look like the page's marks is shown
        as it is, runs nothing, and leaves the policy's hashes right."""
        hostil = ("int x = a < b && c > d; // &amp; &lt;\n</template><script>document.body.dataset.hostil = 1"
                  "</script>\n<img src=x onerror=\"document.body.dataset.hostil = 2\">/*== fonte ==*/"
                  "/*== pagina ==*/ /*== modulo ==*/ /*== hashes ==*/ <!-- \n]]> ${x} \\ ;\n")
        with tempfile.TemporaryDirectory() as pasta:
            arquivos = {"modulo.js": "function criaModulo() {}", "script.js": "document.body.dataset.pronta = '1';",
                        "fonte.cpp": hostil}
            for nome, texto in arquivos.items():
                with open(os.path.join(pasta, nome), "w", encoding="utf-8") as f:
                    f.write(texto)
            pagina = os.path.join(pasta, "pagina.html")
            comando = [shutil.which("cmake"), "-DMODELO=" + os.path.join(RAIZ, "web", "pagina.html"),
                       "-DMODULO=" + os.path.join(pasta, "modulo.js"), "-DSCRIPTS=" + os.path.join(pasta, "script.js"),
                       "-DFONTE=" + os.path.join(pasta, "fonte.cpp"), "-DSAIDA=" + pagina,
                       "-P", os.path.join(RAIZ, "web", "junta.cmake")]
            subprocess.run(comando, check=True)
            NAVEGADOR.get("file://" + pagina)
            WebDriverWait(NAVEGADOR, PRAZO).until(
                lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
            self.assertEqual(self.js("""return [document.getElementById('fonte-do-modulo').content.textContent,
                document.body.dataset.hostil || '', document.scripts.length,
                document.getElementById('fonte-do-modulo').content.children.length]"""), [hostil, "", 2, 0])
            # A script that held the template's place would be given the
            # source: the page is not written.
            with open(os.path.join(pasta, "script.js"), "a", encoding="utf-8") as f:
                f.write('const t = `<template id="fonte-do-modulo">/*== fonte ==*/</template>`;')
            os.remove(pagina)
            feito = subprocess.run(comando, capture_output=True, text=True)
            self.assertNotEqual(feito.returncode, 0)
            self.assertFalse(os.path.exists(pagina))
            # Nor is a page whose template has no place for it.
            with open(os.path.join(pasta, "script.js"), "w", encoding="utf-8") as f:
                f.write(arquivos["script.js"])
            modelo = os.path.join(pasta, "modelo.html")
            with open(modelo, "w", encoding="utf-8") as f:
                f.write(do_projeto("web", "pagina.html").replace("/*== fonte ==*/", ""))
            feito = subprocess.run([c if not c.startswith("-DMODELO=") else "-DMODELO=" + modelo for c in comando],
                                   capture_output=True, text=True)
            self.assertNotEqual(feito.returncode, 0)
            self.assertFalse(os.path.exists(pagina))


# The module's report codes, by the names src/passos.h gives them.
SOBE, FICA_SOB_PAI, ESCOLHE_FILHO, DESCE, FICA_SOBRE_FILHO, INICIO_SUBIDA, INICIO_DESCIDA = (
    TIPO[n] for n in ("sobe", "fica_sob_pai", "escolhe_filho", "desce", "fica_sobre_filho", "inicio_subida",
                      "inicio_descida"))


def niveis(n):
    """⌊log₂ n⌋ for n > 0."""
    return n.bit_length() - 1


def linhas_ao_acaso(semente, quantas):
    """Changes of every kind on few names and few priorities: identical
    entries, ties, insertions, removals from the front and by name,
    alterations up, down and to the same priority."""
    r = random.Random(semente)
    linhas = []
    for _ in range(quantas):
        sorteio, nome, prio = r.random(), r.choice("ABCDEFG"), r.randint(0, 6)
        if sorteio < 0.45:
            linhas.append(f"insere {prio} {nome}")
        elif sorteio < 0.6:
            linhas.append("retira")
        elif sorteio < 0.8:
            linhas.append(f"altera {prio} {nome}")
        else:
            linhas.append(f"remove {nome}")
    return linhas


LE_MUDANCA = """fila.comando(arguments[0]);
    return [document.getElementById('estado').textContent, fila.relatosDoModulo(), fila.array().length,
            document.getElementById('custo-mudanca').textContent]"""

CUSTO = re.compile(r"The (insertion|removal|alteration) that led here, at n = (\d+): (\d+) comparisons?"
                   r"(?: \(([^)]*)\))?, (\d+) moves?; (.*)$")

GRAFICO = """const pontos = [...document.querySelectorAll('#grafico g.ponto')].flatMap(g => {
        const m = g.transform.baseVal.consolidate().matrix, anel = g.querySelector('.atual');
        return g.dataset.estados.split(' ').map(Number).map(e => [e, Number(g.dataset.n),
          Number(g.dataset.comparacoes), g.getAttribute('class').split(' ')[1], m.e, m.f,
          anel !== null && Number(anel.dataset.estado) === e]); }).sort((a, b) => a[0] - b[0]);
    return {
      pontos,
      n: [...document.querySelectorAll('#grafico text[data-n]')].map(t =>
        [Number(t.dataset.n), Number(t.getAttribute('x'))]),
      c: [...document.querySelectorAll('#grafico line[data-c]')].map(l =>
        [Number(l.dataset.c), Number(l.getAttribute('y1'))]),
      limites: [...document.querySelectorAll('#grafico polyline')].map(l =>
        [Number(l.dataset.vezes), l.getAttribute('points').split(' ').map(p => p.split(',').map(Number))]),
    }"""


class CustoDasMudancas(Base):
    """Each change's comparisons and moves, as the module reported them,
    against ⌊log₂ n⌋, and the chart of the changes on the way to the state
    shown."""

    TIPOS = {"insertion": "insercao", "removal": "remocao", "alteration": "alteracao"}

    def roda_e_confere(self, linhas):
        """Runs the lines; for each that made a state, the cost shown is the
        module's reports counted: each comparison by its kind, each move.
        Returns each state's [state, n, comparisons, kind, moves] and the
        kinds of walk seen."""
        esperado, vistos = [], set()
        tamanho = len(self.js("return fila.array()"))
        antes = int(self.texto("estado").split()[1])
        for linha in linhas:
            estado, relatos, depois, texto = self.js(LE_MUDANCA, linha)
            atual = int(estado.split()[1])
            if atual == antes:
                tamanho = depois
                continue
            antes = atual
            tipos = [r[0] for r in relatos]
            conta = {k: sum(t in grupo for t in tipos) for k, grupo in
                     [("pai", (SOBE, FICA_SOB_PAI)), ("filhos", (ESCOLHE_FILHO,)),
                      ("filho", (DESCE, FICA_SOBRE_FILHO)), ("movimentos", (SOBE, DESCE))]}
            tipo = "insertion" if depois > tamanho else "removal" if depois < tamanho else "alteration"
            rumo = "sobe" if INICIO_SUBIDA in tipos else "desce" if INICIO_DESCIDA in tipos else ""
            vistos.add((tipo, rumo))
            tamanho = depois
            with self.subTest(linha=linha, estado=atual):
                m = CUSTO.match(texto)
                self.assertIsNotNone(m, texto)
                self.assertEqual(m.group(1, 2, 3, 5),
                                 (tipo, str(depois), str(conta["pai"] + conta["filhos"] + conta["filho"]),
                                  str(conta["movimentos"])))
                detalhe = dict((nome, int(k)) for k, nome in re.findall(
                    r"(\d+) (with a parent|of two children|with the larger child)", m.group(4) or ""))
                self.assertEqual(detalhe, {nome: conta[k] for k, nome in
                                           [("pai", "with a parent"), ("filhos", "of two children"),
                                            ("filho", "with the larger child")] if conta[k]})
                limite = m.group(6)
                if depois == 0:
                    self.assertIn("the queue is empty after it", limite)
                else:
                    self.assertTrue(limite.startswith(f"⌊log₂ {depois}⌋ = {niveis(depois)}"), limite)
                    self.assertEqual(f"2⌊log₂ {depois}⌋ = {2 * niveis(depois)}" in limite, rumo == "desce")
            esperado.append([atual, depois, conta["pai"] + conta["filhos"] + conta["filho"], self.TIPOS[tipo],
                             conta["movimentos"]])
        return esperado, vistos

    def grafico(self):
        self.quadro()
        return self.js(GRAFICO)

    def tabela(self):
        self.quadro()
        return self.js("""return [...document.querySelectorAll('#custo-tabela tbody tr')].map(tr =>
            [...tr.cells].map(c => c.textContent))""")

    def confere_grafico(self, esperado):
        """The chart's marks are the changes given, each at its n and its
        comparisons on the chart's own scales, the last one ringed; the
        two bounds are steps at ⌊log₂ n⌋ and 2⌊log₂ n⌋ for every n."""
        g = self.grafico()
        esperado = [e[:4] for e in esperado[-int(self.texto("custo-limite")):]]
        self.assertEqual([p[:4] for p in g["pontos"]], esperado)
        self.assertEqual([p[6] for p in g["pontos"]], [False] * (len(esperado) - 1) + [True])
        (n0, x0), (n1, x1) = g["n"][0], g["n"][-1]
        (c0, y0), (c1, y1) = g["c"][0], g["c"][-1]
        x = lambda n: x0 + (n - n0) * (x1 - x0) / (n1 - n0)
        y = lambda c: y0 + (c - c0) * (y1 - y0) / (c1 - c0)
        for estado, n, c, _, px, py, _ in g["pontos"]:
            with self.subTest(estado=estado):
                self.assertAlmostEqual(px, x(n), places=3)
                self.assertAlmostEqual(py, y(c), places=3)
        # Across, to the next power of two that holds every mark, past 4
        # and up to the capacity, where the steps rise.
        self.assertEqual(n1, min(100, max(4, 1 << (max(p[1] for p in esperado) - 1).bit_length())))
        # Up, from 0 in even steps, to the higher bound or the highest mark.
        marcas_c = [c for c, _ in g["c"]]
        self.assertEqual(marcas_c, list(range(0, marcas_c[-1] + 1, marcas_c[1] - marcas_c[0])))
        self.assertGreaterEqual(marcas_c[-1], max([2 * niveis(n1)] + [p[2] for p in esperado]))
        # Across, 0, the end, and powers of two between.
        marcas_n = [n for n, _ in g["n"]]
        self.assertEqual(marcas_n, sorted(marcas_n))
        self.assertEqual(marcas_n[0], 0)
        self.assertTrue(all(n in (0, n1) or n & (n - 1) == 0 for n in marcas_n), marcas_n)
        for vezes, pontos in g["limites"]:
            # Within the chart: from ⌊log₂ 1⌋ = 0 at n = 1, never below the axis.
            self.assertAlmostEqual(pontos[0][0], x(1), places=3)
            self.assertAlmostEqual(pontos[0][1], y(0), places=3)
            self.assertTrue(all(py <= y(0) + 1e-6 for _, py in pontos), pontos)
            for n in range(1, n1 + 1):
                with self.subTest(vezes=vezes, n=n):
                    self.assertTrue(any(abs(a[1] - b[1]) < 1e-6 and abs(a[1] - y(vezes * niveis(n))) < 1e-6 and
                                        min(a[0], b[0]) - 1e-6 <= x(n) <= max(a[0], b[0]) + 1e-6
                                        for a, b in zip(pontos, pontos[1:])))
        self.assertEqual(sorted(v for v, _ in g["limites"]), [1, 2])

    def test_as_contas_sao_as_dos_relatos_do_modulo(self):
        """Random changes with ties, of every kind: the counts shown are
        the module's reports counted, at the n after the change, and the
        chart's marks are those counts at those n."""
        esperado, vistos = self.roda_e_confere(linhas_ao_acaso(30, 260))
        self.assertLessEqual({("insertion", "sobe"), ("removal", "desce"), ("removal", "sobe"),
                              ("removal", ""), ("alteration", "sobe"), ("alteration", "desce")}, vistos)
        self.confere_grafico(esperado)
        # On a wide screen, the powers of two from 8 up are all named.
        n1 = self.grafico()["n"][-1][0]
        self.assertLessEqual([n for n in (8, 16, 32, 64) if n < n1], [n for n, _ in self.grafico()["n"]][2:-1])
        # Its table, opened, says the same.
        clica("custo-detalhes")
        linhas = self.tabela()
        self.assertEqual(self.js("return [...document.querySelectorAll('#custo-tabela thead th')]"
                                 ".map(c => c.textContent)"),
                         ["State", "Change", "n", "Comparisons", "Moves", "⌊log₂ n⌋"])
        nomes = {v: k for k, v in self.TIPOS.items()}
        self.assertEqual(linhas, [[str(e), nomes[t], str(n), str(c), str(m), str(niveis(n)) if n else "—"]
                                  for e, n, c, t, m in esperado[-int(self.texto("custo-limite")):]])

    def test_o_grafico_segue_a_historia_e_a_sessao(self):
        """The chart holds the changes on the way to the state shown: Back
        and Forward take marks off and give them back, a command after
        Back drops those ahead, an emptied queue adds none, and a reload
        finds them again, with each state's cost."""
        esperado, _ = self.roda_e_confere(linhas_ao_acaso(7, 40))
        for _ in range(3):
            clica("volta")
        atual = int(self.texto("estado").split()[1])
        self.confere_grafico([e for e in esperado if e[0] <= atual])
        textos = {}
        clica("avanca")
        textos[atual + 1] = self.texto("custo-mudanca")
        self.confere_grafico([e for e in esperado if e[0] <= atual + 1])
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.confere_grafico([e for e in esperado if e[0] <= atual + 1])
        self.assertEqual(self.texto("custo-mudanca"), textos[atual + 1])
        clica("avanca")
        self.confere_grafico([e for e in esperado if e[0] <= atual + 2])
        clica("volta")
        clica("esvazia")
        self.assertEqual(self.texto("custo-mudanca"), "The queue was emptied: no comparison.")
        self.assertEqual([p[:4] for p in self.grafico()["pontos"]], [e[:4] for e in esperado if e[0] <= atual + 1])
        mais, _ = self.roda_e_confere(["insere 3 X"])
        self.confere_grafico([e for e in esperado if e[0] <= atual + 1] + mais)
        # A line that changes nothing leaves the chart as it was drawn.
        self.js("document.querySelector('#grafico g.ponto').marca = 1")
        self.js("fila.comando('lista'); fila.comando('xyz')")
        self.quadro()
        self.assertEqual(self.js("return document.querySelector('#grafico g.ponto').marca"), 1)
        # From the last state, Back and a new command: its mark takes the place of the one dropped.
        while NAVEGADOR.find_element(By.ID, "avanca").is_enabled():
            clica("avanca")
        antes = [p[:4] for p in self.grafico()["pontos"]]
        clica("volta")
        mais, _ = self.roda_e_confere(["insere -7 Y"])
        self.confere_grafico(antes[:-1] + mais)
        # The same within one frame, where the chart is drawn once: the new
        # mark, not the one it replaced.
        outra, _ = self.roda_e_confere(["insere 5 R"])
        self.js("document.getElementById('volta').click(); fila.comando('retira')")
        self.confere_grafico(antes[:-1] + mais + [[outra[0][0], 0, 0, "remocao"]])
        # At the first state, no change yet.
        self.js("fila.pagina.vai(0)")
        self.assertEqual(self.grafico()["pontos"], [])
        self.assertIn("No change yet", self.texto("custo-mudanca"))
        self.assertEqual(self.texto("custo-resumo"), "No change counted on the way to this state.")
        clica("avanca")
        self.assertEqual(self.grafico()["pontos"], [[1, 1, 0, "insercao", self.grafico()["pontos"][0][4],
                                                    self.grafico()["pontos"][0][5], True]])
        self.assertEqual(self.texto("custo-resumo"), "1 change on the chart (1 insertion, 0 removals, 0 alterations): "
                         "1 at or under the ⌊log₂ n⌋ line, 1 at or under 2⌊log₂ n⌋.")

    def test_um_custo_que_nao_se_guardou(self):
        """The session found again without the costs, its record kept
        without them: each state says that its count was not kept, and the
        chart is empty, rather than wrong."""
        self.js("for (const l of arguments[0]) fila.comando(l)", ["insere 5 A", "insere 7 B"])
        self.js("""const guarda = Storage.prototype.setItem;
            Storage.prototype.setItem = function (chave, valor) {
              const sessao = JSON.parse(valor);
              delete sessao.partes.custo;
              return guarda.call(this, chave, JSON.stringify(sessao)); };""")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertEqual((self.texto("estado"), self.texto("custo-mudanca")),
                         ("state 2 of 2", "This change's count was not kept when the page was opened again."))
        self.assertEqual(self.grafico()["pontos"], [])
        # A new change is counted as ever.
        mais, _ = self.roda_e_confere(["insere 9 C"])
        self.confere_grafico(mais)

    def test_uma_remocao_que_esvazia_a_fila(self):
        """The last entry taken out walks nothing: no comparison at n = 0,
        under both lines."""
        self.js("fila.comando('insere 1 A'); fila.comando('retira')")
        self.assertEqual(self.texto("custo-mudanca"), "The removal that led here, at n = 0: 0 comparisons, 0 moves; "
                         "the queue is empty after it, and nothing walked.")
        self.assertEqual([p[:4] for p in self.grafico()["pontos"]], [[1, 1, 0, "insercao"], [2, 0, 0, "remocao"]])
        self.assertEqual(self.texto("custo-resumo"), "2 changes on the chart (1 insertion, 1 removal, 0 alterations): "
                         "2 at or under the ⌊log₂ n⌋ line, 2 at or under 2⌊log₂ n⌋.")

    def test_o_grafico_guarda_os_ultimos(self):
        """A long history: the chart holds the latest changes on the way,
        as many as it says."""
        limite = int(self.texto("custo-limite"))
        self.js("for (let i = 0; i < arguments[0]; i++) "
                "fila.comando(i % 3 === 2 ? 'retira' : 'insere ' + i % 7 + ' A');", limite + 30)
        estados = [p[0] for p in self.grafico()["pontos"]]
        self.assertEqual(estados, list(range(31, limite + 31)))

    def test_relatos_demais_nao_dao_uma_conta_errada(self):
        """A change whose reports were more than the page keeps says so,
        and has no mark and no count."""
        self.js("for (const l of arguments[0]) fila.comando(l)", [f"insere {p} P{p}" for p in range(1, 8)])
        self.js("MAXIMO_DE_RELATOS = 2")
        self.js("fila.comando('insere 9 Z')")
        self.assertEqual(self.texto("custo-mudanca"),
                         "This change made 4 reports, more than the 2 the page keeps: "
                         "its count would be wrong, and is not shown.")
        self.assertEqual([p[0] for p in self.grafico()["pontos"]], list(range(1, 8)))
        self.assertIn("1 change made more reports than the page keeps, and is left out.", self.texto("custo-resumo"))
        clica("custo-detalhes")
        self.assertEqual(self.tabela()[-1], ["8", "insertion", "8", "not known", "not known", "3"])

    def test_legivel_no_telefone_e_no_projetor_e_sem_cor(self):
        """On a phone at 200 % and on a projector the chart is inside its
        section and no two of its words overlap; the three kinds of change
        are marked by shape, not colour alone; its summary counts the
        marks under each line."""
        self.js("for (const l of arguments[0]) fila.comando(l)",
                ["insere 5 A", "insere 7 B", "insere 2 C", "insere 9 D", "retira", "altera 1 B", "insere 4 E"])
        for largura, altura, zoom in [(375, 812, 2), (375, 812, 1), (1920, 1080, 1)]:
            with self.subTest(f"{largura}x{altura} at {zoom}"):
                tela(largura, altura, zoom)
                WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
                    "return Number(document.getElementById('grafico').getAttribute('width')) <= "
                    "document.getElementById('caixa-grafico').clientWidth"))
                m = self.js("""const s = document.getElementById('grafico').closest('section').getBoundingClientRect();
                    const textos = [...document.querySelectorAll('#grafico text')].map(t =>
                      [t.textContent, t.getBoundingClientRect()]);
                    const juntos = [];
                    for (let i = 0; i < textos.length; i++) for (let j = i + 1; j < textos.length; j++) {
                      const a = textos[i][1], b = textos[j][1];
                      if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
                          Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5)
                        juntos.push(textos[i][0] + ' / ' + textos[j][0]);
                    }
                    const g = document.getElementById('grafico').getBoundingClientRect();
                    const corpo = parseFloat(getComputedStyle(document.body).fontSize);
                    return [g.left >= s.left && g.right <= s.right, juntos,
                            textos.filter(([, r]) => r.height < 0.8 * corpo).map(([t]) => t)]""")
                self.assertEqual(m, [True, [], []])
        tela_normal()
        self.quadro()
        formas = self.js("""return Object.fromEntries(['insercao', 'remocao', 'alteracao'].map(t => {
            const f = document.querySelector('#grafico g.ponto.' + t).firstChild;
            return [t, f.tagName + ' ' + (f.getAttribute('points') || '').split(' ').length]; }))""")
        # As the legend under the chart says: a circle, a triangle, a diamond.
        self.assertEqual(formas, {"insercao": "circle 1", "remocao": "polygon 3", "alteracao": "polygon 4"})
        self.assertEqual(self.texto("custo-resumo"),
                         "7 changes on the chart (5 insertions, 1 removal, 1 alteration): "
                         "5 at or under the ⌊log₂ n⌋ line, 7 at or under 2⌊log₂ n⌋.")

    def test_axe_com_o_grafico(self):
        self.js("for (const l of arguments[0]) fila.comando(l)", linhas_ao_acaso(3, 30))
        clica("custo-detalhes")
        for nome_esquema in ("light", "dark"):
            with self.subTest(nome_esquema):
                esquema(nome_esquema)
                self.assertEqual(violacoes_axe(), [])
        tela_normal()


# What practice shows first, then every node but one answered in turn,
# each by a click on it, and "It stays" when asked (at the position given):
# the move shown and the words after each.
RESPONDE_OS_OUTROS = """const [certo, fica] = arguments;
    const t = (i) => document.getElementById(i).textContent;
    const vistos = [[t('pergunta-texto'), t('onde'), !document.getElementById('proximo').disabled, t('porque'),
                     document.querySelectorAll('#arvore g.no').length]];
    const olha = (k) => vistos.push([k, fila.pagina.lance, document.getElementById('porque').textContent]);
    for (const g of [...document.querySelectorAll('#arvore g.no')]) {
      const k = Number(g.dataset.posicao);
      if (k === certo) continue;
      g.dispatchEvent(new MouseEvent('click', {bubbles: true}));
      olha(k);
    }
    if (fica !== null) {
      document.getElementById('pratica-fica').click();
      olha(fica);
    }
    return vistos"""

# What practice shows: the question, the move, whether Step is on, the
# words, the move's index.
PRATICA = """const t = (i) => document.getElementById(i).textContent;
    return [t('pergunta-texto'), t('onde'), !document.getElementById('proximo').disabled, t('porque'),
            fila.pagina.lance]"""


class Pratica(Base):
    """Practice: the page asks where the moving entry goes next and checks
    the answer against the module's next report."""

    def pratica(self):
        clica("pratica")

    def pergunta(self):
        return self.texto("pergunta-texto")

    def responde_certo(self, vez, ultimo, certo):
        """The right answer, a different way each time: "It stays", a click
        on the node, the choice list and Answer, or an event on the node."""
        if ultimo and vez % 2 == 0:
            clica("pratica-fica")
        elif vez % 4 == 1:
            # A click elsewhere first: two on one node would be a double click.
            ActionChains(NAVEGADOR).move_to_element(NAVEGADOR.find_element(By.TAG_NAME, "h1")).click().perform()
            NAVEGADOR.find_element(By.CSS_SELECTOR, f'#arvore g.no[data-posicao="{certo}"]').click()
        elif vez % 4 == 3:
            self.js("document.getElementById('pratica-no').value = arguments[0];"
                    "document.getElementById('pratica-responde').click()", certo)
        else:
            self.js("document.querySelector(`#arvore g.no[data-posicao='${arguments[0]}']`)"
                    ".dispatchEvent(new MouseEvent('click', {bubbles: true}))", certo)

    def test_aceita_so_o_movimento_do_modulo(self):
        """Random changes with ties: at each move every node is refused but
        the one the module's next report moves the entry to, and so is "it
        stays"; at the last, every node is refused and "it stays" is
        accepted. A refusal shows the comparison that decides, in the words
        the page uses for that step; the count is of answers right."""
        sorteio = random.Random(5)
        self.js("for (const l of arguments[0]) fila.comando(l)",
                [f"insere {sorteio.randint(0, 6)} {sorteio.choice('ABCDE')}" for _ in range(12)])
        self.pratica()
        certas = dadas = 0
        tipos = set()
        for linha in linhas_ao_acaso(11, 30):
            self.js("fila.comando(arguments[0])", linha)
            relatos = self.js("return fila.relatosDoModulo()")
            destinos = [r[2] for r in relatos if r[0] in (SOBE, DESCE)]
            if not destinos:
                self.assertTrue(self.pergunta().startswith("No question now"), linha)
                continue
            tipos.add(relatos[0][0])
            palavras = self.js("return fila.palavras()")
            caminho = [relatos[0][1]] + destinos
            for k, aqui in enumerate(caminho):
                ultimo = k == len(caminho) - 1
                certo = aqui if ultimo else caminho[k + 1]
                with self.subTest(linha=linha, move=k):
                    antes, *recusas = self.js(RESPONDE_OS_OUTROS, certo, None if ultimo else aqui)
                    pergunta, onde, passo_ativo, mostradas, nos = antes
                    self.assertEqual((pergunta, onde, passo_ativo),
                                     (f"Where does [{aqui}] go next?", f"move {k}", False))
                    # A right answer showed the move, with its words.
                    self.assertEqual(mostradas.startswith("Right. "), k > 0)
                    mostradas = mostradas.removeprefix("Right. ")
                    if k < len(caminho) - 1:
                        self.assertEqual(mostradas, palavras[k])
                    dadas += len(recusas) + 1
                    certas += 1
                    self.assertEqual({(k_, passo) for k_, passo, _ in recusas},
                                     {(k_, k) for k_ in range(nos) if k_ != certo})
                    # The first refusal says what to compare; each after it,
                    # the comparison that decides, which names the move.
                    decide = set()
                    for i, (k_, _, porque) in enumerate(recusas):
                        inicio = ("It does not stay. " if k_ == aqui else f"Not [{k_}]. ") + ("Try again: " if i == 0 else "")
                        self.assertTrue(porque.startswith(inicio), porque)
                        if i:
                            decide.add(porque[len(inicio):])
                    self.assertEqual(len(decide), 1)
                    decide = decide.pop()
                    if ultimo:
                        self.assertTrue(decide.startswith(("It stays ", "It is at the root.", "It has no child here.")),
                                        decide)
                        # The last words, the walk's end, waited with the question.
                        self.assertTrue(palavras[k].startswith(mostradas + " "), (palavras[k], mostradas))
                        fim = palavras[k][len(mostradas) + 1:]
                    else:
                        self.assertRegex(decide, rf"^It (rises past its parent|sinks below (the larger|its only) child) "
                                                 rf"\[{certo}\] ")
                    self.responde_certo(certas, ultimo, certo)
            pergunta, _, _, porque, passo = self.js(PRATICA)
            self.assertTrue(pergunta.startswith("No question now"))
            self.assertEqual((porque, passo), ("Right: it stays. " + fim, len(caminho) - 1))
        self.assertEqual(tipos, {INICIO_SUBIDA, FICA_SOB_PAI, INICIO_DESCIDA})
        self.assertEqual(self.texto("pratica-placar"), f"{certas} right of {dadas} answers")

    def test_esconde_o_proximo_movimento(self):
        """While a question waits, nothing shows the move: Step and Play
        are off, the count of moves, the change's cost and its mark, the
        tree as text; Skip ends the questions, and with them all is shown.
        A script is not asked about, nor a change without a move."""
        self.js("for (const l of arguments[0]) fila.comando(l)", [f"insere {p} P{p}" for p in range(1, 8)])
        self.pratica()
        self.digita("insere 9 Z")
        self.assertEqual(self.pergunta(), "Where does [7] go next?")
        self.assertEqual([NAVEGADOR.find_element(By.ID, b).is_enabled() for b in ("proximo", "toca", "pula")],
                         [False, False, True])
        self.assertEqual(self.texto("onde"), "move 0")
        self.assertEqual(self.texto("custo-mudanca"), "The cost of this change is shown when its practice is over.")
        self.quadro()
        self.assertEqual(self.js("return document.querySelectorAll('#grafico g.ponto[data-estado=\"8\"]').length"), 0)
        self.assertFalse(self.js("return document.getElementById('arvore-texto').closest('details').checkVisibility()"))
        self.assertIn("Where does [7] go next?", self.texto("anuncio"))
        clica("pula")
        self.assertTrue(self.pergunta().startswith("No question now"))
        self.assertEqual([NAVEGADOR.find_element(By.ID, b).is_enabled()
                          for b in ("pratica-no", "pratica-responde", "pratica-fica")], [False, False, False])
        self.assertEqual(self.texto("onde"), "move 3 of 3")
        self.assertTrue(self.texto("custo-mudanca").startswith("The insertion that led here, at n = 8: 3 comparisons"))
        self.quadro()
        self.assertEqual(self.js("return document.querySelectorAll('#grafico g.ponto[data-estados~=\"8\"]').length"), 1)
        self.assertTrue(self.js("return document.getElementById('arvore-texto').closest('details').checkVisibility()"))
        # Play after Skip goes through the move asked about: no question again.
        self.js(RELOGIO_FALSO)
        clica("toca")
        self.assertEqual((self.texto("onde"), self.pergunta()[:15]), ("move 0 of 3", "No question now"))
        clica("toca")
        # Practice turned off during a question: Step is back.
        self.digita("altera 0 Z")
        self.assertEqual(self.pergunta(), "Where does [0] go next?")
        self.pratica()
        self.assertTrue(NAVEGADOR.find_element(By.ID, "proximo").is_enabled())
        self.assertFalse(NAVEGADOR.find_element(By.ID, "pergunta").is_displayed())
        # Turned on again, it asks from the move shown.
        clica("proximo")
        self.pratica()
        self.assertEqual(self.pergunta(), f"Where does [{self.js('return fila.pagina.quadros[1].movendo')}] go next?")
        # A change without a move asks nothing; nor does a script.
        self.digita("insere -5 Y")
        self.assertTrue(self.pergunta().startswith("No question now"))
        self.js(RELOGIO_FALSO)
        self.cola("comando", "insere 20 W\nconsulta")
        self.assertTrue(self.pergunta().startswith("No question now"))
        while self.js("return pendentes().length"):
            self.js("tique()")
        self.espera_roteiro()
        self.assertTrue(self.pergunta().startswith("No question now"))

    def respostas(self):
        return self.js("""const r = document.getElementById('respostas');
            return r.checkVisibility() ? [r.querySelector('h3').textContent,
                                          ...[...r.querySelectorAll('li')].map(l => l.textContent)] : []""")

    def no(self, k):
        # A click elsewhere first: two on one node would be a double click.
        ActionChains(NAVEGADOR).move_to_element(NAVEGADOR.find_element(By.TAG_NAME, "h1")).click().perform()
        NAVEGADOR.find_element(By.CSS_SELECTOR, f'#arvore g.no[data-posicao="{k}"]').click()

    def test_as_respostas_voltam_como_foram_dadas(self):
        """Each answer is kept with the state of its change: Back and
        Forward show them again, with the count on the way to each state,
        practice on or off, and so does a reload."""
        self.js("for (const l of arguments[0]) fila.comando(l)", ["insere 5 A", "insere 3 B", "insere 4 C"])
        self.pratica()
        self.digita("insere 9 D")
        self.no(0)
        self.assertEqual(self.texto("anuncio"),
                         "Not [0]. Try again: compare [3] D's 9 with its parent's, [1] B's 3. Where does [3] go next?")
        self.assertEqual(self.respostas(), [
            "Answers to this change: 0 right of 1 answer. On the way to this state: 0 right of 1 answer.",
            "D (9) at [3]: [0], wrong. It rises past its parent [1] B: [1] B's 3 < [3] D's 9."])
        clica("pratica-fica")
        self.no(1)
        self.assertEqual(self.texto("anuncio"), "Right. It rises past its parent [1] B: 3 < 9. Where does [1] go next?")
        self.no(2)
        self.no(0)
        # The entry itself: it stays. (A real click there now would be the
        # second of a double click, which answers nothing.)
        self.js("document.querySelector('#arvore g.no[data-posicao=\"0\"]')"
                ".dispatchEvent(new MouseEvent('click', {bubbles: true, detail: 1}))")
        self.assertEqual(self.texto("anuncio"), "Right: it stays. It is at the root.")
        quarto = ["Answers to this change: 3 right of 6 answers. On the way to this state: 3 right of 6 answers.",
                  "D (9) at [3]: [0], wrong. It rises past its parent [1] B: [1] B's 3 < [3] D's 9.",
                  "D (9) at [3]: it stays, wrong. It rises past its parent [1] B: [1] B's 3 < [3] D's 9.",
                  "D (9) at [3]: [1], right.",
                  "D (9) at [1]: [2], wrong. It rises past its parent [0] A: [0] A's 5 < [1] D's 9.",
                  "D (9) at [1]: [0], right.",
                  "D (9) at [0]: it stays, right."]
        self.assertEqual(self.respostas(), quarto)
        # No question waits: a click on a node is no answer.
        self.no(1)
        self.assertEqual((self.respostas(), self.texto("pratica-placar")), (quarto, "3 right of 6 answers"))
        # The page drawn again leaves the list as it was written.
        self.js("document.querySelector('#respostas li').marca = 1; fila.pagina.mostra()")
        self.assertEqual(self.js("return document.querySelector('#respostas li').marca"), 1)
        self.digita("retira")
        self.no(2)
        self.no(1)
        clica("pratica-fica")
        quinto = ["Answers to this change: 2 right of 3 answers. On the way to this state: 5 right of 9 answers.",
                  "B (3) at [0]: [2], wrong. It sinks below the larger child [1] A: [1] A's 5 > [2] C's 4, and [1] A's 5 > [0] B's 3.",
                  "B (3) at [0]: [1], right.",
                  "B (3) at [1]: it stays, right."]
        self.assertEqual((self.respostas(), self.texto("pratica-placar")), (quinto, "5 right of 9 answers"))
        clica("volta")
        self.assertEqual((self.respostas(), self.texto("pratica-placar")), (quarto, "3 right of 6 answers"))
        clica("volta")
        self.assertEqual((self.respostas(), self.texto("pratica-placar")), ([], "0 right of 0 answers"))
        self.pratica()
        clica("avanca")
        self.assertEqual(self.respostas(), quarto)
        clica("avanca")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertEqual(self.respostas(), quinto)
        clica("volta")
        self.assertEqual(self.respostas(), quarto)
        # A command after Back drops the answers ahead with their states.
        self.digita("insere 1 E")
        self.assertEqual(self.respostas(), [])
        clica("volta")
        self.assertEqual(self.respostas(), quarto)

    def test_a_primeira_mudanca_sobre_uma_fila_aberta(self):
        """Opened from a journal, the queue is the state the first change
        starts from: that change moves, and its answers count."""
        pasta = self.enterContext(tempfile.TemporaryDirectory())
        caminho = os.path.join(pasta, "fila.diario")
        with open(caminho, "wb") as f:
            f.write(b"insere 5 A\ninsere 3 B\ninsere 4 C\n")
        NAVEGADOR.find_element(By.ID, "abre-diario").send_keys(caminho)
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "'fila.diario'" in self.texto("aviso"))
        self.pratica()
        self.digita("insere 9 D")
        self.no(0)
        self.no(1)
        self.no(0)
        clica("pratica-fica")
        self.assertEqual((self.texto("estado"), self.texto("pratica-placar")), ("state 1 of 1", "3 right of 4 answers"))
        self.assertTrue(self.respostas()[0].endswith("On the way to this state: 3 right of 4 answers."))

    def test_ligada_durante_toca(self):
        """Turned on while Play runs, practice stops it at the move shown,
        and the question waits there for its answer."""
        self.js("for (const l of arguments[0]) fila.comando(l)", [f"insere {p} P{p}" for p in range(1, 8)])
        self.js(RELOGIO_FALSO)
        self.digita("insere 9 Z")
        clica("toca")
        self.js("tique()")
        self.pratica()
        self.assertEqual((self.js("return pendentes()"), self.pergunta(), self.texto("toca"), self.texto("anuncio")),
                         ([], "Where does [3] go next?", "Play", "Where does [3] go next?"))
        self.no(1)
        self.assertEqual((self.pergunta(), self.texto("pratica-placar")), ("Where does [1] go next?", "1 right of 1 answer"))
        # Turned off, Play goes on; a script plays on whatever practice does.
        clica("pula")
        clica("toca")
        self.pratica()
        self.assertEqual((self.js("return pendentes()"), self.texto("toca")), ([700], "Pause"))
        self.cola("comando", "insere 20 W\ninsere 30 V")
        self.pratica()
        self.assertNotEqual(self.js("return pendentes()"), [])
        while self.js("return pendentes().length"):
            self.js("tique()")
        self.espera_roteiro()

    def test_pelo_teclado(self):
        """Tab reaches the choice of a position, Answer and "It stays", and
        the keys answer."""
        self.js("for (const l of arguments[0]) fila.comando(l)", ["insere 5 A", "insere 3 B", "insere 4 C"])
        self.pratica()
        self.digita("insere 9 D")
        self.assertEqual(self.js("return [...document.getElementById('pratica-no').options]"
                                 ".map(o => [o.value, o.text])"),
                         [["0", "[0] 5 \u2068A\u2069"], ["1", "[1] 3 \u2068B\u2069"], ["2", "[2] 4 \u2068C\u2069"],
                          ["3", "[3] 9 \u2068D\u2069"]])
        NAVEGADOR.find_element(By.ID, "pratica").send_keys(Keys.TAB)
        self.assertEqual(self.js("return document.activeElement.id"), "pratica-no")
        ActionChains(NAVEGADOR).send_keys(Keys.ARROW_DOWN).perform()
        # The page drawn again, as a resize does: the position chosen stays.
        self.js("fila.pagina.mostra()")
        ActionChains(NAVEGADOR).send_keys(Keys.TAB, Keys.ENTER).perform()
        self.assertEqual((self.js("return document.activeElement.id"), self.pergunta()),
                         ("pratica-responde", "Where does [1] go next?"))
        ActionChains(NAVEGADOR).send_keys(Keys.ENTER).perform()
        self.assertEqual(self.pergunta(), "Where does [0] go next?")
        ActionChains(NAVEGADOR).send_keys(Keys.TAB, Keys.ENTER).perform()
        self.assertEqual(self.texto("pratica-placar"), "3 right of 3 answers")
        # The question over, the keyboard goes on from a control it can take.
        self.assertNotEqual(self.js("return document.activeElement.disabled"), True)

    def test_no_telefone_a_200(self):
        """On a phone at 200 %, the question's controls stay inside the
        tree's section, and the page no wider than the screen."""
        tela(375, 812, 2)
        self.js("for (const l of arguments[0]) fila.comando(l)", ["insere 5 A", "insere 3 B", "insere 4 C"])
        self.pratica()
        self.digita("insere 9 D")
        fora = self.js("""const s = document.getElementById('lances').closest('section').getBoundingClientRect();
            return [document.documentElement.scrollWidth - document.documentElement.clientWidth,
                    [...document.querySelectorAll('#lances input, #lances button, #lances select, #lances label')]
                      .filter(e => { const r = e.getBoundingClientRect();
                                     return r.left < s.left - 0.5 || r.right > s.right + 0.5; }).map(e => e.id)]""")
        self.assertEqual(fora, [0, []])
        tela_normal()

    def test_no_telefone_a_200_com_nomes_longos_e_a_fonte(self):
        """Long names make the choice of a position wide: on a phone at
        200 %, with the source open or not, it stays inside the section."""
        for fonte in (False, True):
            with self.subTest(fonte=fonte):
                tela(375, 812, 2)
                self.setUp()
                enche(20)
                self.pratica()
                if fonte:
                    self.js("document.querySelector('#fonte summary').click()")
                self.digita("insere 99 Z")
                self.assertEqual(self.pergunta(), "Where does [20] go next?")
                self.assertEqual(self.js("""const s = document.getElementById('lances').closest('section')
                    .getBoundingClientRect(), r = document.getElementById('pratica-no').getBoundingClientRect();
                    return [document.documentElement.scrollWidth - document.documentElement.clientWidth,
                            r.left >= s.left - 0.5 && r.right <= s.right + 0.5]"""), [0, True])
        tela_normal()

    def test_axe_na_pratica(self):
        self.js("for (const l of arguments[0]) fila.comando(l)", linhas_ao_acaso(3, 30))
        self.pratica()
        self.digita("insere 9 Z")
        self.no(0)
        for nome_esquema in ("light", "dark"):
            for momento in ("asking", "the change done"):
                with self.subTest(f"{nome_esquema}, {momento}"):
                    if momento != "asking":
                        clica("pula")
                    esquema(nome_esquema)
                    self.assertEqual(violacoes_axe(), [])
                    Pagina.confere_contraste(self)
            self.setUp()
            self.js("for (const l of arguments[0]) fila.comando(l)", linhas_ao_acaso(3, 30))
            self.pratica()
            self.digita("insere 9 Z")
            self.no(0)
        tela_normal()


TRIAGEM = os.environ.get("FILA_TRIAGEM", "")

# What the page ran, line by line: its number, the state it ran at and the
# one it left, the console's own output and refusals in bytes, whether it
# ended a script; and each emptied queue, by the numbers it took.
DIARIO_DA_PAGINA = """
    const p = fila.pagina;
    window.corridas = [];
    const roda = p.console.constructor.prototype.roda;
    // The line's own run, not the replay that follows a trap.
    let ultima = null, esperada = false;
    p.console.constructor.prototype.roda = function (bytes) {
      const minha = esperada;
      esperada = false;
      const feito = roda.call(this, bytes);
      if (minha) ultima = feito;
      return feito;
    };
    const comando = p.comando.bind(p);
    p.comando = (texto, ...resto) => {
      const antes = p.atual;
      ultima = null;
      esperada = true;
      const feito = comando(texto, ...resto);
      corridas.push({numero: p.linhas, antes, depois: p.atual, total: p.historia.length,
                     saida: ultima ? [...ultima.saida] : null, erros: ultima ? [...ultima.erros] : [],
                     saiu: Boolean(feito.saiu)});
      return feito;
    };
    const novaFila = p.novaFila.bind(p);
    p.novaFila = () => {
      const antes = p.atual, de = p.linhas + 1;
      novaFila();
      if (p.atual !== antes) corridas.push({numero: p.linhas, de, antes, depois: p.atual, vazia: true});
    };"""


def sorteio_de_linhas(sorte):
    """One line of a session: changes with ties and repeated names,
    listings, every kind of refusal, empty and comment lines, and lines
    past the console's limit."""
    nomes = ["Ana", "Bo", "Ana Maria", "José", "Zoë 😀", "مريض", "x" * 29, "  Ana  "]
    prioridade = lambda: str(sorte.choice([0, 1, 1, 2, 3, -2147483648, 2147483647]))
    sorteios = [
        (30, lambda: f"insere {prioridade()} {sorte.choice(nomes)}"),
        (6, lambda: "retira"),
        (5, lambda: f"remove {sorte.choice(nomes)}"),
        (6, lambda: f"altera {prioridade()} {sorte.choice(nomes)}"),
        (4, lambda: f"busca {sorte.choice(nomes)}"),
        (3, lambda: "consulta"),
        (6, lambda: sorte.choice(["lista", "heap", "arvore", "tamanho"])),
        (8, lambda: sorte.choice(["", "   ", "# a note", "xyz", "insere 5x Ana", "insere 1 " + "y" * 30,
                                  "lista x", "A\u0001B"])),
        (2, lambda: sorte.choice(["x" * 1025, "insere 1 " + "z" * 1100, "# " + "w" * 1022])),
    ]
    r = sorte.uniform(0, sum(peso for peso, _ in sorteios))
    for peso, faz in sorteios:
        r -= peso
        if r < 0:
            return faz()
    return sorteios[0][1]()


def esperado_do_diario(corridas):
    """From what the page ran: the output and refusals, in bytes, of the
    lines on the way to its last state, and whether any was refused. A
    line that changed nothing belongs there when it ran at the state that
    the way has at its number."""
    estados = []
    for c in corridas:
        if c["depois"] != c["antes"]:
            estados = estados[:c["antes"]] + [c]
    no_caminho = {id(c) for c in estados}
    saida, erros = b"", b""
    for c in corridas:
        if c.get("vazia") or c["saida"] is None or c["saiu"]:
            continue
        if id(c) not in no_caminho:
            if c["depois"] != c["antes"] or c["antes"] != sum(e["numero"] < c["numero"] for e in estados):
                continue
        saida += bytes(c["saida"])
        erros += bytes(c["erros"])
    return saida, erros


class Cenario(Base):
    """A session handed out: saved as a script that fila_triagem runs to
    the page's outputs, a script or a journal opened from a file, and a
    link that opens the same states."""

    def setUp(self):
        super().setUp()
        self.pasta = self.enterContext(tempfile.TemporaryDirectory())
        cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.pasta)

    def tearDown(self):
        cdp("Emulation.setEmulatedMedia", features=[])
        super().tearDown()

    def triagem(self, roteiro, *args, cwd=None):
        caminho = os.path.join(self.pasta, "roteiro.txt")
        with open(caminho, "wb") as f:
            f.write(roteiro)
        feito = subprocess.run([TRIAGEM, *args, caminho], capture_output=True, cwd=cwd, timeout=PRAZO)
        return feito.stdout, feito.stderr, feito.returncode

    def salvo(self):
        """The script the Save button gives, as the Blob it downloads."""
        self.js("""window.salvos = []; const cria = URL.createObjectURL;
            URL.createObjectURL = (b) => { salvos.push(b); return cria(b); };""")
        clica("salva")
        return bytes(NAVEGADOR.execute_async_script("""const feito = arguments[0];
            salvos[0].arrayBuffer().then(b => feito([...new Uint8Array(b)]));"""))

    def sessao_ao_acaso(self, semente, linhas=120):
        """A session of random lines typed, scripts pasted (one with sai),
        Back and Forward, emptied queues and a trap, as the page's own
        controls make them."""
        sorte = random.Random(semente)
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.js(DIARIO_DA_PAGINA)
        for i in range(linhas):
            # Each kind at least once, wherever the draws fall.
            acao = {linhas // 4: 0.09, linhas // 2: 0.12, 3 * linhas // 4: 0.145}.get(i, sorte.random())
            if acao < 0.08:
                clica(sorte.choice(["volta", "volta", "avanca"]))
            elif acao < 0.1:
                self.js("fila.comando('insere 4 Ana')")
                clica("esvazia")
            elif acao < 0.14:
                roteiro = [sorteio_de_linhas(sorte) for _ in range(sorte.randint(2, 5))]
                if sorte.random() < 0.3 or i == linhas // 2:
                    roteiro.insert(1, "sai")
                self.js("fila.roda(arguments[0])", "\n".join(roteiro))
                self.espera_roteiro()
            elif acao < 0.15:
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.temReserva()"))
                self.js("fila.armaFalha(); fila.comando('insere 9 Trap')")
            else:
                self.js("fila.comando(arguments[0])", sorteio_de_linhas(sorte))
        # A line past the console's limit, at the last state.
        self.js("fila.pagina.vai(fila.pagina.historia.length); fila.comando('insere 1 ' + 'z'.repeat(1100))")
        return self.js("return corridas")

    def estados(self):
        """Every state's array and answer, and the one shown, read by going
        to each."""
        atual = self.js("return fila.pagina.atual")
        vistos = []
        for i in range(self.js("return fila.pagina.historia.length") + 1):
            self.js("fila.pagina.vai(arguments[0])", i)
            vistos.append((self.js("return fila.array()"), self.texto("saida"), self.texto("recusa")))
        self.js("fila.pagina.vai(arguments[0])", atual)
        return atual, vistos

    def abre(self, ident, nome, conteudo):
        caminho = os.path.join(self.pasta, nome)
        with open(caminho, "wb") as f:
            f.write(conteudo)
        NAVEGADOR.find_element(By.ID, ident).send_keys(caminho)

    def test_o_roteiro_salvo_da_as_saidas_da_pagina(self):
        """Random sessions saved and run by fila_triagem: the output and
        the refusals, line numbers and all, of every line on the way to the
        last state, and the status they imply."""
        for semente in (1, 2, 3):
            with self.subTest(semente=semente):
                self.setUp()
                corridas = self.sessao_ao_acaso(semente)
                self.assertTrue(any(c.get("vazia") for c in corridas))
                self.assertTrue(any(c["saiu"] for c in corridas if not c.get("vazia")))
                saida, erros = esperado_do_diario(corridas)
                self.assertIn(b"line longer than 1024 bytes", erros)
                roteiro = self.salvo()
                visto = self.triagem(roteiro)
                self.assertEqual(visto, (saida, erros, 1 if erros else 0))
                self.assertIn(f"exits with status {1 if erros else 0}", self.texto("aviso"))

    def test_um_roteiro_sem_recusas_sai_com_zero(self):
        """A refusal on a state that a later line replaced is not on the way:
        its place is kept by a comment, and the status is 0."""
        self.digita("insere 5 Ana", "tamanho", "insere 7 Bo", "xyz")
        clica("volta")
        self.digita("insere 3 Cy", "lista")
        roteiro = self.salvo()
        self.assertEqual(self.triagem(roteiro),
                         (b"1 of 100\n0) Prio: 5 \tNome: Ana\n1) Prio: 3 \tNome: Cy\n", b"", 0))
        self.assertEqual(roteiro.split(b"\n")[:6], [b"insere 5 Ana", b"tamanho", b"#", b"#", b"insere 3 Cy", b"lista"])
        self.assertIn("exits with status 0.", self.texto("aviso"))
        # A real download, as the browser saves it.
        baixado = os.path.join(self.pasta, "cenario.txt")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: os.path.exists(baixado))
        with open(baixado, "rb") as f:
            self.assertEqual(f.read(), roteiro)

    def test_cada_linha_no_seu_lugar(self):
        """What each line of the session becomes in the saved script."""
        casos = [
            ("a listing on a state that a later line replaced, and again on the one kept",
             ["insere 1 A", "heap", "insere 2 B", "<volta>", "heap", "insere 3 C"],
             ["insere 1 A", "heap", "#", "heap", "insere 3 C"]),
            ("a line run after Back, before Forward", ["insere 1 A", "insere 2 B", "<volta>", "lista", "<avanca>",
                                                       "tamanho"],
             ["insere 1 A", "insere 2 B", "#", "tamanho"]),
            ("the same line at the state before", ["insere 1 A", "insere 2 B", "heap", "<volta>", "heap"],
             ["insere 1 A", "insere 2 B", "heap", "#"]),
            ("the same line again and again", ["insere 1 A", "xyz", "xyz", "xyz", "insere 2 B"],
             ["insere 1 A", "xyz", "xyz", "xyz", "insere 2 B"]),
            ("an emptied queue, identical entries in it", ["insere 1 A", "insere 1 A", "<esvazia>", "tamanho"],
             ["insere 1 A", "insere 1 A", "remove A", "remove A", "tamanho"]),
            ("sai", ["insere 1 A", "sai", "tamanho"], ["insere 1 A", "#", "tamanho"]),
            ("a change that changes nothing", ["insere 1 A", "altera 1 A"], ["insere 1 A", "altera 1 A"]),
        ]
        for nome, passos, linhas in casos:
            with self.subTest(nome):
                self.setUp()
                self.segue(passos, digitados=False)
                self.assertEqual(self.salvo().decode().split("\n")[:-2], linhas)

    def test_um_roteiro_aberto_da_as_saidas_do_console(self):
        """A script of every kind of line, bytes that are not UTF-8, CR LF,
        sai and a last line without its end, run by fila_triagem and opened
        in the page: the same output, refusals and queue."""
        sorte = random.Random(7)
        linhas = [sorteio_de_linhas(sorte).encode() for _ in range(150)]
        linhas[10:10] = [b"insere 4 Jos\xe9", b"insere 2 Ana\r", b"busca Jos\xe9", b"insere 1 A\x00B"]
        for nome, roteiro in [("plain", b"\n".join(linhas) + b"\n"), ("no last line end", b"\n".join(linhas)),
                              ("sai", b"\n".join(linhas[:60] + [b"sai"] + linhas[60:]))]:
            with self.subTest(nome):
                self.setUp()
                cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
                # A session before it, from a journal, with lines of its own: all gone.
                self.abre("abre-diario", "antes.diario", b"insere 9 Antes\n")
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "antes.diario" in self.texto("aviso"))
                self.digita("xyz", "xyz", "tamanho")
                saida, erros, _ = self.triagem(roteiro)
                heap, _, _ = self.triagem(roteiro.split(b"\nsai")[0] + b"\nheap\n")
                self.abre("abre-roteiro", "aula.txt", roteiro)
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "aula.txt" in self.texto("aviso"))
                self.assertEqual((self.texto("saida"), self.texto("recusa")),
                                 (saida.decode(errors="replace"), erros.decode(errors="replace")))
                self.assertEqual(self.js("return fila.array()"),
                                 [[int(l.split(b"Prio: ")[1].split()[0]), l.split(b"Nome: ")[1].decode(errors="replace")]
                                  for l in heap[len(saida):].splitlines()])
                if nome == "sai":
                    self.assertIn("The 94 lines after it in the script were not run.", self.texto("aviso"))
                    self.assertNotIn("lines were run as fila_triagem runs them", self.texto("aviso"))
                # Saved again, the same lines run to the same outputs.
                self.assertEqual(self.triagem(self.salvo())[:2], (saida, erros) if nome != "sai" else
                                 self.triagem(roteiro.split(b"\nsai")[0] + b"\n")[:2])

    def test_um_roteiro_grande_demais_lido_ate_o_limite(self):
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        limite = self.js("return MAIOR_ARQUIVO")
        # Lines of a thousand bytes, cut in the middle of one, which is not run.
        linha = b"tamanho" + b" " * 1000 + b"\n"
        self.assertNotEqual(limite % len(linha), 0)
        self.abre("abre-roteiro", "grande.txt", linha * (limite // len(linha) + 1) + b"xyz" * 1000)
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "grande.txt" in self.texto("aviso"))
        self.assertIn(f"Only its first {limite} bytes were read", self.texto("aviso"))
        self.assertEqual((self.texto("saida"), self.texto("recusa")), ("0 of 100\n" * (limite // len(linha)), ""))
        self.digita("foo")
        self.assertIn(f"line {limite // len(linha) + 1}: unknown command 'foo'", self.texto("recusa"))

    def test_o_roteiro_salvo_e_aberto_volta_aos_mesmos_estados(self):
        """A saved script opened again: every state, the current one, the
        queues emptied and the queue a journal started from."""
        self.abre("abre-diario", "j.diario", b"insere 5 Ana\ninsere 5 Bo\n")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "j.diario" in self.texto("aviso"))
        self.digita("insere 7 Cy", "heap", "xyz")
        clica("esvazia")
        self.digita("insere 1 Di", "insere 2 Ed")
        clica("volta")
        estados = self.estados()
        roteiro = self.salvo()
        self.assertTrue(roteiro.endswith(b"# fila.html: state 3 of 4; the first 2 lines are the queue it "
                                         b"started from; emptied at lines 6-8\n"), roteiro)
        self.setUp()
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.abre("abre-roteiro", "cenario.txt", roteiro)
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "cenario.txt" in self.texto("aviso"))
        self.assertIn("The session it holds is back, at state 3 of 4.", self.texto("aviso"))
        self.assertEqual(self.estados(), estados)
        self.assertEqual(self.salvo(), roteiro)
        # Its last line edited away from its lines: they run, as lines.
        self.setUp()
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.abre("abre-roteiro", "editado.txt", roteiro.replace(b"remove Cy", b"remove Ana"))
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "editado.txt" in self.texto("aviso"))
        self.assertIn("Its last line tells of states that its lines do not give", self.texto("aviso"))

    def test_um_esvaziamento_que_nao_o_e(self):
        """Lines that the last line calls an emptied queue, and that do not
        empty it as "Empty the queue" does: each a line, its own state."""
        casos = [
            ("a line that changes nothing among them", b"insere 1 A\ninsere 1 B\nremove A\n# x\nremove B\n",
             b"state 3 of 3; emptied at lines 3-5", "state 4 of 4"),
            ("a patient left", b"insere 1 A\ninsere 1 B\ninsere 1 C\nremove A\nremove B\n",
             b"state 4 of 4; emptied at lines 4-5", "state 5 of 5"),
            ("removals that print", b"insere 1 A\ninsere 1 B\nretira\nretira\n",
             b"state 3 of 3; emptied at lines 3-4", "state 4 of 4"),
        ]
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        for nome, linhas, marca, estado in casos:
            with self.subTest(nome):
                self.abre("abre-roteiro", "e.txt", linhas + b"# fila.html: " + marca + b"\n")
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "e.txt" in self.texto("aviso"))
                self.assertIn("Its last line tells of states that its lines do not give", self.texto("aviso"))
                self.assertEqual(self.texto("estado"), estado)

    def test_uma_fila_de_partida_que_nao_o_e(self):
        """A script whose last line says its first line is a starting
        queue, when that line is no insert: it runs as a line, numbered 1."""
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.abre("abre-roteiro", "falsa.txt", b"xyz\n# fila.html: state 0 of 0; the first 1 lines are the queue it "
                                               b"started from\n")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "falsa.txt" in self.texto("aviso"))
        self.assertEqual(self.texto("recusa"), "fila_triagem: line 1: unknown command 'xyz'; ajuda lists them\n")
        self.assertEqual(self.salvo(), b"xyz\n# fila.html: state 0 of 0\n")

    def test_um_diario_aberto_da_a_sua_fila(self):
        """A journal written by fila_triagem, opened in the page: the queue
        it holds, and what the console says of it, word for word."""
        sorte = random.Random(11)
        mudancas = []
        for _ in range(300):
            mudancas.append(sorte.choice([f"insere {sorte.randint(0, 3)} P{sorte.randint(0, 9)}"] * 5 +
                                         ["retira", f"altera {sorte.randint(0, 3)} P{sorte.randint(0, 9)}",
                                          f"remove P{sorte.randint(0, 9)}"]))
        self.triagem("\n".join(mudancas).encode(), "-d", "fila.diario", cwd=self.pasta)
        with open(os.path.join(self.pasta, "fila.diario"), "rb") as f:
            diario = f.read()
        # Long, as one whose rewrites failed: replayed, never rewritten.
        longo = b"insere 1 A\ninsere 2 B\ninsere 3 C\ninsere 4 D\n" + b"altera 9 A\naltera 1 A\n" * 200
        casos = [("kept", diario), ("long", longo), ("torn", diario + b"insere 5 Meio"),
                 ("damaged", diario + b"lista\n"), ("not a journal", b"\xef\xbb\xbfinsere 1 A\n")]
        for nome, conteudo in casos:
            with self.subTest(nome):
                self.setUp()
                self.digita("insere 9 Antes")
                pasta = self.enterContext(tempfile.TemporaryDirectory())
                with open(os.path.join(pasta, "fila.diario"), "wb") as f:
                    f.write(conteudo)
                heap, mensagem, estado = self.triagem(b"heap\n", "-d", "fila.diario", cwd=pasta)
                self.abre("abre-diario", "fila.diario", conteudo)
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "'fila.diario'" in self.texto("aviso"))
                self.assertEqual(self.texto("recusa"), mensagem.decode())
                if estado == 2:
                    self.assertEqual(self.js("return fila.array()"), [[9, "Antes"]])
                    self.assertIn("was not opened", self.texto("aviso"))
                    continue
                array = [[int(l.split("Prio: ")[1].split()[0]), l.split("Nome: ")[1]]
                         for l in heap.decode().splitlines()]
                self.assertGreater(len(array), 3)
                self.assertEqual((self.js("return fila.array()"), self.texto("estado")), (array, "state 0 of 0"))
                self.digita("foo")
                self.assertIn(f"line {len(array) + 1}: unknown command 'foo'", self.texto("recusa"))
                self.assertEqual(self.triagem(self.salvo() + b"heap\n")[0], heap)

    def test_o_nome_do_arquivo_citado_como_o_console_cita(self):
        """A file's name in the page's notes is quoted as fila_triagem
        quotes a word in its messages, byte for byte: a control character
        written as its code, a quote and a backslash escaped."""
        nome = "a\x1b'b\\c\u00e9\ufeff.txt"
        _, erros, _ = self.triagem(nome.encode() + b"\n")
        citado = re.fullmatch(r".*: unknown command (.*); ajuda lists them\n", erros.decode(), re.S).group(1)
        self.assertIn("\\x1B", citado)
        for abre, arquivo, conteudo, aviso in [
                ("abreRoteiro", nome, "insere 1 A\n", f"Opened {citado}: its 1 lines were run"),
                ("abreDiario", nome, "insere 1 A\n", f"Opened the journal {citado}: the queue it holds")]:
            with self.subTest(abre):
                self.setUp()
                self.js(f"fila.pagina.cenario.{abre}(new TextEncoder().encode(arguments[1]), arguments[0], false)",
                        arquivo, conteudo)
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: aviso in self.texto("aviso"))

    def test_um_diario_grande_demais_nao_e_aberto(self):
        self.digita("insere 9 Antes")
        self.abre("abre-diario", "g.diario", b"insere 1 A\n" * (self.js("return MAIOR_ARQUIVO") // 11 + 1))
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "g.diario" in self.texto("aviso"))
        self.assertIn("was not opened: it is larger than", self.texto("aviso"))
        self.assertEqual(self.js("return fila.array()"), [[9, "Antes"]])

    def endereco(self):
        clica("endereco")
        return self.js("return location.href")

    def abre_endereco(self, endereco):
        # A link runs at once, motion or not.
        cdp("Emulation.setEmulatedMedia", features=[])
        NAVEGADOR.get("about:blank")
        NAVEGADOR.get(endereco)
        WebDriverWait(NAVEGADOR, PRAZO).until(
            lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertIn(self.js("return fila.pagina.modo"), ("", "corrido"))
        self.espera_roteiro()

    def test_um_link_abre_os_mesmos_estados(self):
        for semente in (4, 5):
            with self.subTest(semente=semente):
                self.setUp()
                self.sessao_ao_acaso(semente, 60)
                estados = self.estados()
                roteiro = self.salvo()
                endereco = self.endereco()
                self.assertTrue(endereco.startswith("file://" + PAGINA + "#cenario="), endereco)
                self.assertLessEqual(len(endereco), self.js("return MAIOR_ENDERECO"))
                self.abre_endereco(endereco)
                self.assertIn("The session it holds is back", self.texto("aviso"))
                self.assertEqual(self.texto("estado"), f"state {estados[0]} of {len(estados[1]) - 1}")
                self.assertEqual(self.estados(), estados)
                self.assertEqual(self.salvo(), roteiro)
        # Reloaded, the page keeps its own session, newer than the link's.
        self.digita("insere 1 Depois")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(
            lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertIn([1, "Depois"], self.js("return fila.array()"))
        # The address changed on a page in use opens the link's session too.
        self.setUp()
        self.digita("insere 1 Outra")
        self.js("location.hash = arguments[0]", endereco.split("#", 1)[1])
        self.espera_roteiro()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "The session it holds is back" in self.texto("aviso"))
        self.assertEqual(self.estados(), estados)

    def test_uma_sessao_grande_demais_nao_faz_link(self):
        self.js("for (let i = 0; i < 400; i++) fila.comando('insere ' + i + ' Paciente ' + i);")
        self.js("history.replaceState(null, '', '#cenario=velho')")
        endereco = self.endereco()
        self.assertEqual(endereco, "file://" + PAGINA)
        self.assertIn("A link cannot hold this session", self.texto("aviso"))
        self.assertIn("Save it as a script instead", self.texto("aviso"))
        self.assertEqual(self.js("return document.activeElement.id"), "salva")
        self.assertEqual(violacoes_axe(), [])

    def test_um_link_hostil_e_recusado(self):
        b64 = lambda b: base64.urlsafe_b64encode(b).decode().rstrip("=")
        casos = [
            ("not base64url", "cenario=insere 1 A", "its text is not a script in base64url"),
            ("bad padding", "cenario=A", "its text is not a script in base64url"),
            ("no account of its states", "cenario=" + b64(b"insere 1 A\n"), "does not end with the page's account"),
            ("a state past the last", "cenario=" + b64(b"insere 1 A\n# fila.html: state 2 of 1\n"),
             "does not end with the page's account"),
            ("more states than lines", "cenario=" + b64(b"insere 1 A\n# fila.html: state 2 of 2\n"),
             "does not end with the page's account"),
            ("an emptied queue past the end", "cenario=" + b64(b"insere 1 A\n# fila.html: state 1 of 1; "
                                                              b"emptied at lines 1-5\n"),
             "does not end with the page's account"),
            ("emptied queues out of order", "cenario=" + b64(b"remove A\nremove B\n# fila.html: state 0 of 0; "
                                                            b"emptied at lines 2-2, 1-1\n"),
             "does not end with the page's account"),
            ("an emptied queue inside the starting one", "cenario=" + b64(b"insere 1 A\nremove A\n# fila.html: "
                                                                         b"state 0 of 0; the first 1 lines are the "
                                                                         b"queue it started from; emptied at lines "
                                                                         b"1-2\n"),
             "does not end with the page's account"),
            ("a starting queue past the capacity", "cenario=" + b64(b"insere 1 A\n" * 150 + b"# fila.html: state "
                                                                  b"0 of 0; the first 150 lines are the queue it "
                                                                  b"started from\n"),
             "does not end with the page's account"),
            ("too long", "cenario=" + "A" * 9000, "characters long, more than the 8192"),
        ]
        for nome, fragmento, porque in casos:
            with self.subTest(nome):
                self.abre_endereco("file://" + PAGINA + "#" + fragmento)
                self.assertIn("This link's session cannot be opened: ", self.texto("aviso"))
                self.assertIn(porque, self.texto("aviso"))
                self.assertEqual(self.texto("estado"), "state 0 of 0")
                self.digita("insere 1 A", "foo")
                self.assertEqual((self.texto("estado"), self.texto("recusa")),
                                 ("state 1 of 1", "fila_triagem: line 2: unknown command 'foo'; ajuda lists them\n"))
        # Hostile lines in a well-formed link are lines of the session, run
        # as the console runs them.
        roteiro = b"insere 1 \x1b[2J\nx\x00\n" + b"y" * 1030 + b"\n# fila.html: state 0 of 0\n"
        self.abre_endereco("file://" + PAGINA + "#cenario=" + b64(roteiro))
        self.assertIn("The session it holds is back, at state 0 of 0.", self.texto("aviso"))
        # The long line as the page cuts it, two bytes past the limit.
        self.assertEqual(self.salvo(), roteiro.replace(b"y" * 1030, b"y" * 1026))
        self.assertEqual(self.triagem(roteiro)[1], b"fila_triagem: line 1: name holds a control character\n"
                         b"fila_triagem: line 2: line holds a NUL byte\n"
                         b"fila_triagem: line 3: line longer than 1024 bytes\n")

    def test_a_sessao_recarregada_salva_o_mesmo(self):
        self.sessao_ao_acaso(8, 40)
        roteiro = self.salvo()
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(
            lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertEqual(self.salvo(), roteiro)

    def test_nada_sai_do_navegador(self):
        """Saving, a link made and opened, a script and a journal opened:
        the browser asks for nothing but the page's own file and what it
        makes itself."""
        NAVEGADOR.get_log("performance")
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.digita("insere 5 Ana", "insere 3 Bo")
        self.salvo()
        self.abre_endereco(self.endereco())
        self.abre("abre-roteiro", "a.txt", b"insere 1 Cy\n")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "a.txt" in self.texto("aviso"))
        self.abre("abre-diario", "b.diario", b"insere 1 Cy\n")
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "b.diario" in self.texto("aviso"))
        pedidos = [json.loads(r["message"])["message"] for r in NAVEGADOR.get_log("performance")]
        enderecos = [m["params"]["request"]["url"] for m in pedidos if m["method"] == "Network.requestWillBeSent"]
        self.assertTrue(enderecos)
        self.assertEqual([e for e in enderecos if not e.startswith(("file://" + PAGINA, "data:", "blob:"))], [])


# Every click from now on, as the id (or verb, or text) of the control it
# reaches; a click that would open the file picker goes no further.
ANOTA_CLIQUES = """window.clicados = [];
    document.addEventListener('click', (ev) => {
      const alvo = ev.target.closest('button, input, label, summary, a, select');
      clicados.push(alvo ? alvo.id || alvo.dataset.verbo || alvo.textContent.trim() : ev.target.tagName);
      if (ev.target.type === 'file') ev.preventDefault();
    }, true);"""


def responde(k):
    """The answer k: the position chosen in the list, and Answer."""
    NAVEGADOR.execute_script("document.getElementById('pratica-no').value = arguments[0];"
                             "document.getElementById('pratica-responde').click()", k)


def proximo_certo():
    """The position of the next move's answer, from the module's reports."""
    return NAVEGADOR.execute_script("""const p = fila.pagina, k = p.lance;
        return k === p.quadros.length - 1 ? p.quadros[k].movendo : p.quadros[k + 1].movendo""")


def pratica_ate_a_ultima_pergunta():
    """Practice on, and a rise of three moves answered to its last
    question."""
    NAVEGADOR.execute_script("""for (let p = 1; p < 8; p++) fila.comando('insere ' + p + ' P' + p);
        document.getElementById('pratica').click();
        fila.comando('insere 9 Z');""")
    while NAVEGADOR.execute_script("const p = fila.pagina; return p.lance < p.quadros.length - 1"):
        responde(proximo_certo())


def comeca_um_roteiro(linhas=6):
    """A script held by the test's clock, in its first change."""
    NAVEGADOR.execute_script(RELOGIO_FALSO)
    NAVEGADOR.execute_script("""const campo = document.getElementById('comando'), dados = new DataTransfer();
        dados.setData('text/plain', arguments[0]);
        campo.dispatchEvent(new ClipboardEvent('paste', {clipboardData: dados, bubbles: true, cancelable: true}));""",
                             "\n".join(f"insere {i} R{i}" for i in range(linhas)))


class Aula(Base):
    """What a class's hands and eyes do next: a second click lands where
    the first did, the page stays where it was scrolled, an Enter by
    habit does nothing, a reload says what it did not keep, practice
    keeps its answer until it is given, a link is what it claims, and the
    session survives what it is given."""

    # Each row: the case, the screen, what is done first, the element put
    # at the top of the window (with an offset), and the button clicked
    # twice. Both clicks reach that button, or the second none where the
    # first disabled it; the page does not scroll.
    DUPLOS = [
        ("Skip with the tree in view", (1280, 800),
         lambda: enche(15) or NAVEGADOR.execute_script("fila.comando('insere 99 Z')"), "lances", 0, "pula"),
        ("Stop during a script", (1280, 800), comeca_um_roteiro, "lances", 0, "para"),
        ("the rest at once", (1280, 800), comeca_um_roteiro, "lances", 0, "resto"),
        ("Stop on a phone", (375, 812), comeca_um_roteiro, "lances", 0, "para"),
        ("the last It stays", (1280, 800), pratica_ate_a_ultima_pergunta, "lances", 0, "pratica-fica"),
        ("a refused altera after a long listing, on a phone", (375, 812),
         lambda: (enche(100), NAVEGADOR.execute_script(
             "fila.comando('heap'); document.getElementById('prioridade').value = 'x'")),
         "curta", -300, "[data-verbo=altera]"),
        ("a refused insere after a long listing scrolled, on a phone", (375, 812),
         lambda: (enche(100), NAVEGADOR.execute_script(
             "fila.comando('heap'); document.getElementById('resposta').scrollTop = 500;"
             "document.getElementById('prioridade').value = 'x'")),
         "curta", -300, "[data-verbo=insere]"),
        ("Save as a script after a long listing, on a phone", (375, 812),
         lambda: (enche(100), NAVEGADOR.execute_script("fila.comando('heap')")),
         "curta", -300, "#salva"),
    ]

    def test_um_clique_duplo_cai_no_mesmo_botao(self):
        for nome, (largura, altura), prepara, topo, desvio, botao in self.DUPLOS:
            with self.subTest(nome):
                self.setUp()
                tela(largura, altura)
                prepara()
                self.js("""const r = document.getElementById(arguments[0]).getBoundingClientRect();
                    scrollTo(0, scrollY + r.top + arguments[1])""", topo, desvio)
                self.js(ANOTA_CLIQUES)
                seletor = botao if botao[0] in "[#" else "#" + botao
                elemento = NAVEGADOR.find_element(By.CSS_SELECTOR, seletor)
                ident = elemento.get_attribute("id") or elemento.get_attribute("data-verbo")
                antes = self.js("return scrollY")
                ActionChains(NAVEGADOR).double_click(elemento).perform()
                self.assertEqual(set(self.js("return clicados")), {ident})
                self.assertEqual(self.js("return scrollY"), antes)
                tela_normal()

    def test_o_foco_fica_na_fila_do_botao_desativado(self):
        """Enter on a button that it disables: the focus goes to the
        nearest button of its row that is on, or the command line, and the
        page stays where it was."""
        for nome, (largura, altura), prepara, topo, desvio, botao in self.DUPLOS[:5]:
            with self.subTest(nome):
                self.setUp()
                tela(largura, altura)
                prepara()
                self.js("""const r = document.getElementById(arguments[0]).getBoundingClientRect();
                    scrollTo(0, scrollY + r.top + arguments[1])""", topo, desvio)
                antes = self.js("return scrollY")
                NAVEGADOR.find_element(By.ID, botao).send_keys(Keys.ENTER)
                # Run at once, the change shown has no moves to play: nothing
                # of the row is on, and the command line takes the focus.
                self.assertEqual((self.js("return document.activeElement.id"), self.js("return scrollY")),
                                 ("comando" if botao == "resto" else "toca", antes))
                tela_normal()

    def test_na_pratica_os_controles_ficam_onde_estao(self):
        """Answers to changes on names of every length, on a laptop, a
        projector, a phone and a phone at 200 %: no control moves."""
        nomes = ["A", "Bo", "Gabriela 16", "Maria Aparecida Souza", "x" * 29]
        for largura, altura, zoom in [(1280, 960, 1), (1920, 1080, 1), (375, 812, 1), (375, 812, 2)]:
            with self.subTest(f"{largura}x{altura} at {zoom * 100} %"):
                self.setUp()
                tela(largura, altura, zoom)
                self.js("for (const l of arguments[0]) fila.comando(l)",
                        [f"insere {i} {nomes[i % len(nomes)]}" for i in range(12)])
                clica("pratica")
                self.js("scrollTo(0, 0)")
                antes = self.js(POSICOES)
                movidos = []
                for linha in ["insere 20 " + nomes[2], "retira", "altera 0 " + nomes[3], "insere 30 A"]:
                    self.js("fila.comando(arguments[0])", linha)
                    while self.pergunta_espera():
                        certo = self.certo()
                        errado = 0 if certo != 0 else 1
                        for k in (errado, certo):
                            self.js("const s = document.getElementById('pratica-no'); s.value = arguments[0];"
                                    "s.dispatchEvent(new Event('change', {bubbles: true}));"
                                    "document.getElementById('pratica-responde').click()", k)
                            self.js("scrollTo(0, 0)")
                            movidos += [(linha, controle) for controle in movidos_desde(self, antes)]
                self.assertEqual(movidos, [])
                tela_normal()

    def pergunta_espera(self):
        return not self.texto("pergunta-texto").startswith("No question now")

    def certo(self):
        return proximo_certo()

    def test_um_clique_duplo_na_pratica_responde_uma_vez(self):
        """A double click on Answer, on a node or on "It stays" is one
        answer: its second click answers nothing."""
        casos = [("Answer", "#pratica-responde", "1 right of 1 answer", "Where does [3] go next?"),
                 ("the node it rises to", '#arvore g.no[data-posicao="3"]', "1 right of 1 answer",
                  "Where does [3] go next?"),
                 ("It stays, while it moves", "#pratica-fica", "0 right of 1 answer", "Where does [7] go next?")]
        for nome, alvo, placar, pergunta in casos:
            with self.subTest(nome):
                self.setUp()
                self.js("for (let p = 1; p < 8; p++) fila.comando('insere ' + p + ' P' + p)")
                clica("pratica")
                self.js("fila.comando('insere 9 Z')")
                Select(NAVEGADOR.find_element(By.ID, "pratica-no")).select_by_value("3")
                ActionChains(NAVEGADOR).double_click(NAVEGADOR.find_element(By.CSS_SELECTOR, alvo)).perform()
                self.assertEqual((self.texto("pratica-placar"), self.texto("pergunta-texto")), (placar, pergunta))

    def test_um_enter_depois_de_colar_nao_faz_nada(self):
        """An empty line typed after a paste, by habit: the script goes on
        as it was going, its answers stay, and the line counts, as it
        would in fila_triagem."""
        script = "insere 1 A\ninsere 2 B\nxyz\ninsere 3 C"
        refusal = "fila_triagem: line 3: unknown command 'xyz'; ajuda lists them\n"
        for nome, motion, vazia in [("played", [], ""),
                                    ("at once", [{"name": "prefers-reduced-motion", "value": "reduce"}], "   ")]:
            with self.subTest(nome):
                self.setUp()
                cdp("Emulation.setEmulatedMedia", features=motion)
                if not motion:
                    self.js(RELOGIO_FALSO)
                self.cola("comando", script)
                if motion:
                    self.espera_roteiro()
                self.digita(vazia)
                if not motion:
                    self.assertEqual(self.js("return [fila.pagina.modo, document.getElementById('toca').textContent]"),
                                     ["tocando", "Pause"])
                    while self.js("return pendentes().length"):
                        self.js("tique()")
                self.espera_roteiro()
                self.assertEqual((self.texto("recusa"), self.texto("aviso")), (refusal, ""))
                self.assertEqual(self.js("return fila.array()"), [[3, "C"], [1, "A"], [2, "B"]])
                self.digita("foo")
                self.assertEqual(self.texto("recusa"), "fila_triagem: line 6: unknown command 'foo'; ajuda lists them\n")
                # Back and Forward renumber nothing; a saved script holds the
                # empty line as typed.
                clica("volta")
                clica("avanca")
                self.digita("bar")
                self.assertIn("line 7: unknown command 'bar'", self.texto("recusa"))
                self.assertEqual(Cenario.salvo(self).split(b"\n")[4:7], [vazia.encode(), b"foo", b"bar"])
                cdp("Emulation.setEmulatedMedia", features=[])

    def test_recarregada_no_meio_de_um_roteiro(self):
        """A reload while a script runs keeps its states, says how many of
        its lines were not run, and offers to run them: a reload again
        still offers them, another command declines them."""
        linhas = [f"insere {i % 7} R{i}" for i in range(40)] + ["xyz", "tamanho"]
        recarrega = lambda: (NAVEGADOR.refresh(), WebDriverWait(NAVEGADOR, PRAZO).until(
            lambda n: n.execute_script("return document.body.dataset.pronta === '1'")))
        for aceita in (True, False):
            with self.subTest(aceita=aceita):
                self.setUp()
                self.js(RELOGIO_FALSO)
                self.cola("comando", "\n".join(linhas))
                for _ in range(5):
                    self.js("tique()")
                feitas = self.js("return fila.pagina.linhas")
                estados = self.js("return fila.pagina.historia.length")
                recarrega()
                recarrega()
                self.assertEqual(self.texto("estado"), f"state {estados} of {estados}")
                self.assertIn(f"{len(linhas) - feitas} lines left in the script were not run", self.texto("aviso"))
                if not aceita:
                    self.digita("tamanho")
                    self.assertFalse(NAVEGADOR.find_element(By.ID, "segue-roteiro").is_displayed())
                    recarrega()
                    self.assertNotIn("left in the script", self.texto("aviso"))
                    continue
                cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
                clica("segue-roteiro")
                self.espera_roteiro()
                cdp("Emulation.setEmulatedMedia", features=[])
                esperado = subprocess.run([TRIAGEM], input=("\n".join(linhas) + "\nheap\n").encode(), capture_output=True)
                self.assertEqual(self.texto("recusa"), esperado.stderr.decode())
                self.assertEqual("".join(f"{k}) Prio: {p} \tNome: {n}\n"
                                         for k, (p, n) in enumerate(self.js("return fila.array()"))),
                                 esperado.stdout.decode().split(" of 100\n", 1)[1])
                self.assertFalse(NAVEGADOR.find_element(By.ID, "segue-roteiro").is_displayed())
                # Run, the lines left are no longer the session's to offer.
                recarrega()
                self.assertNotIn("left in the script", self.texto("aviso"))

    def test_nada_diz_a_resposta_antes_de_dada(self):
        """While a question waits, on random changes with ties: Skip is on
        at every move, the last too, and no lit line of the source shows a
        comparison that the answer depends on."""
        sorteio = random.Random(3)
        self.js("for (const l of arguments[0]) fila.comando(l)",
                [f"insere {sorteio.randint(0, 6)} {sorteio.choice('ABCDE')}" for _ in range(12)])
        clica("pratica")
        ultimas = 0
        for linha in linhas_ao_acaso(17, 30):
            self.js("fila.comando(arguments[0])", linha)
            relatos = self.js("return fila.relatos()")
            while self.pergunta_espera():
                k, ultimo = self.js("const p = fila.pagina; return [p.lance, p.lance === p.quadros.length - 1]")
                with self.subTest(linha=linha, move=k):
                    self.assertTrue(NAVEGADOR.find_element(By.ID, "pula").is_enabled())
                    if ultimo:
                        ultimas += 1
                        # The comparisons after the last move end the walk:
                        # the values lit are those of the move alone.
                        movimentos = [i for i, r in enumerate(relatos) if r[0] in (SOBE, DESCE)]
                        acesas = self.js("return [...document.querySelectorAll("
                                         "'#fonte-codigo .linha-fonte.acesa .valores span')].length")
                        inicio = movimentos[-1]
                        while inicio > 0 and relatos[inicio - 1][0] == ESCOLHE_FILHO:
                            inicio -= 1
                        self.assertEqual(acesas, movimentos[-1] + 1 - inicio)
                        self.assertNotIn("stays", self.texto("anuncio") + self.texto("porque"))
                responde(self.certo())
        self.assertGreater(ultimas, 5)
        # Skip at the last question gives the answer away and ends the questions.
        self.js("fila.comando('insere 50 Topo')")
        while self.js("const p = fila.pagina; return p.lance < p.quadros.length - 1"):
            responde(self.certo())
        clica("pula")
        self.assertFalse(self.pergunta_espera())
        self.assertIn("It is at the root.", self.texto("porque"))

    def test_uma_resposta_errada_deixa_tentar_de_novo(self):
        """A first wrong answer states nothing of the move: the learner
        tries again, with the numbers to compare and whose they are; a
        second names each number's owner in the comparison that decides."""
        casos = [
            ("a rise", ["insere 9 X", "insere 3 B", "insere 4 C"], "insere 5 E", [], 0,
             "Not [0]. Try again: compare [3] E's 5 with its parent's, [1] B's 3.",
             "Not [0]. It rises past its parent [1] B: [1] B's 3 < [3] E's 5."),
            ("a sink below the right child", ["insere 9 X", "insere 4 L", "insere 6 R", "insere 1 Z"], "retira", [], 1,
             "Not [1]. Try again: compare [0] Z's 1 with its children's, [1] L's 4 and [2] R's 6.",
             "Not [1]. It sinks below the larger child [2] R: [2] R's 6 > [1] L's 4, and [2] R's 6 > [0] Z's 1."),
            ("a rise past an equal parent", ["insere 9 X", "insere 5 B", "insere 4 C"], "insere 5 E", [], 0,
             "Not [0]. Try again: compare [3] E's 5 with its parent's, [1] B's 5.",
             "Not [0]. It rises past its parent [1] B: [1] B's 5 = [3] E's 5, and an equal parent is passed."),
            ("a stop below a larger parent", ["insere 9 X", "insere 3 B", "insere 4 C"], "insere 5 E", [1], 0,
             "Not [0]. Try again: compare [1] E's 5 with its parent's, [0] X's 9.",
             "Not [0]. It stays below its parent [0] X: [0] X's 9 > [1] E's 5, a strictly larger parent."),
            ("the root", ["insere 3 B"], "insere 5 E", [0], 1,
             "Not [1]. Try again: [0] is at the root: it has no parent.", "Not [1]. It is at the root."),
            ("a sink below the left of two equal children",
             ["insere 9 X", "insere 5 L", "insere 5 M", "insere 1 Z"], "retira", [], 2,
             "Not [2]. Try again: compare [0] Z's 1 with its children's, [1] L's 5 and [2] M's 5.",
             "Not [2]. It sinks below the larger child [1] L: [1] L's 5 = [2] M's 5, the left on a tie, and "
             "[1] L's 5 > [0] Z's 1."),
            ("a sink below the left child, strictly larger",
             ["insere 9 X", "insere 6 L", "insere 4 R", "insere 1 Z"], "retira", [], 2,
             "Not [2]. Try again: compare [0] Z's 1 with its children's, [1] L's 6 and [2] R's 4.",
             "Not [2]. It sinks below the larger child [1] L: [1] L's 6 > [2] R's 4, and [1] L's 6 > [0] Z's 1."),
            ("a leaf", ["insere 9 X", "insere 6 L", "insere 4 R", "insere 1 Z"], "retira", [1], 0,
             "Not [0]. Try again: [1] has no child here.", "Not [0]. It has no child here."),
            ("a stop above an equal child, after a sink",
             ["insere 9 X", "insere 6 A", "insere 2 B", "insere 4 C", "insere 4 D"], "retira", [1], 3,
             "Not [3]. Try again: compare [1] D's 4 with its child's, [3] C's 4.",
             "Not [3]. It stays above its only child [3] C: [1] D's 4 = [3] C's 4, not strictly smaller."),
        ]
        for nome, linhas, mudanca, certas, errado, primeira, segunda in casos:
            with self.subTest(nome):
                self.setUp()
                self.js("for (const l of arguments[0]) fila.comando(l)", linhas)
                clica("pratica")
                self.js("fila.comando(arguments[0])", mudanca)
                for k in certas:
                    responde(k)
                vistos = []
                for _ in range(2):
                    responde(errado)
                    vistos.append(self.texto("porque"))
                self.assertEqual(vistos, [primeira, segunda])

    # Links whose lines cannot make the states their last line claims.
    LINKS_QUE_MENTEM = [
        ("more states than its lines make", b"heap\nlista\n# fila.html: state 2 of 2\n"),
        ("a starting queue of lines that are not inserts",
         b"heap\nlista\ninsere 1 A\n# fila.html: state 1 of 1; the first 2 lines are the queue it started from\n"),
        ("an emptied queue over two listings", b"heap\nheap\n# fila.html: state 1 of 1; emptied at lines 1-2\n"),
        ("an emptied queue over lines that leave a patient",
         b"insere 1 A\ninsere 2 B\nheap\n# fila.html: state 2 of 2; emptied at lines 2-3\n"),
    ]

    def test_um_link_que_mente_e_recusado(self):
        b64 = lambda b: base64.urlsafe_b64encode(b).decode().rstrip("=")
        for nome, roteiro in self.LINKS_QUE_MENTEM:
            for em_uso in (False, True):
                with self.subTest(nome, em_uso=em_uso):
                    self.setUp()
                    if em_uso:
                        self.digita("insere 1 Outra", "xyz")
                        antes = Cenario.salvo(self)
                        self.js("location.hash = arguments[0]", "cenario=" + b64(roteiro))
                    else:
                        NAVEGADOR.get("about:blank")
                        NAVEGADOR.get("file://" + PAGINA + "#cenario=" + b64(roteiro))
                        WebDriverWait(NAVEGADOR, PRAZO).until(
                            lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
                    WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "Opened the link" in self.texto("aviso") or
                                                          "cannot be opened" in self.texto("aviso"))
                    self.espera_roteiro()
                    self.assertIn("its lines do not make the states its last line tells of", self.texto("aviso"))
                    self.assertEqual((self.texto("estado"), self.js("return fila.array()")),
                                     ("state 1 of 1", [[1, "Outra"]]) if em_uso else ("state 0 of 0", []))
                    if em_uso:
                        self.assertEqual(Cenario.salvo(self), antes)
                    self.digita("foo")
                    self.assertIn(f"line {3 if em_uso else 1}: unknown command 'foo'", self.texto("recusa"))

    def test_um_link_sobre_uma_sessao_a_um_back_dela(self):
        """A link opened over a session in use: the browser's Back comes
        back to that session, and Forward to the link's."""
        self.digita("insere 4 Ana", "insere 7 Bo")
        roteiro = b"insere 1 Cy\ninsere 2 Di\n# fila.html: state 2 of 2\n"
        self.js("location.hash = arguments[0]", "cenario=" + base64.urlsafe_b64encode(roteiro).decode().rstrip("="))
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "The session it holds is back" in self.texto("aviso"))
        self.espera_roteiro()
        self.assertEqual(self.js("return fila.array()"), [[2, "Di"], [1, "Cy"]])
        NAVEGADOR.back()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.array().length === 2 && "
                                                                         "fila.array()[0][1] === 'Bo'"))
        self.assertEqual(self.texto("estado"), "state 2 of 2")
        self.digita("foo")
        self.assertIn("line 3: unknown command 'foo'", self.texto("recusa"))
        # Forward: the link's session as it was left, a line typed since too.
        NAVEGADOR.forward()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.array()[0][1] === 'Di'"))
        self.digita("insere 9 Ed")
        NAVEGADOR.back()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.array()[0][1] === 'Bo'"))
        NAVEGADOR.forward()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return fila.array()[0][1] === 'Ed'"))

    def test_um_link_com_linhas_recusadas_mostra_as_recusas(self):
        roteiro = b"insere 1 A\nxyz\ninsere 2\nlista 3\n\x01\ninsere 3 B\n# fila.html: state 2 of 2\n"
        with tempfile.TemporaryDirectory() as pasta:
            caminho = os.path.join(pasta, "r.txt")
            with open(caminho, "wb") as f:
                f.write(roteiro)
            console = subprocess.run([TRIAGEM, caminho], capture_output=True)
        self.assertEqual((console.returncode, console.stderr.count(b"\n")), (1, 4))
        NAVEGADOR.get("about:blank")
        NAVEGADOR.get("file://" + PAGINA + "#cenario=" + base64.urlsafe_b64encode(roteiro).decode().rstrip("="))
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "The session it holds is back" in self.texto("aviso"))
        self.assertEqual(self.texto("recusa"), console.stderr.decode())
        self.assertIn("status 1", self.texto("aviso"))

    def test_o_nome_de_um_arquivo_isolado(self):
        with tempfile.TemporaryDirectory() as pasta:
            for ident, nome, conteudo in [("abre-roteiro", "\u202eabc.txt", b"insere 1 A\n"),
                                          ("abre-diario", "\u202ed.diario", b"insere 1 A\n"),
                                          ("abre-diario", "\u202ee.diario", b"lixo\n")]:
                with self.subTest(nome):
                    caminho = os.path.join(pasta, nome)
                    with open(caminho, "wb") as f:
                        f.write(conteudo)
                    NAVEGADOR.find_element(By.ID, ident).send_keys(caminho)
                    WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: nome in self.texto("aviso"))
                    self.espera_roteiro()
                    # Quoted as the console quotes a word, and isolated whole.
                    self.assertIn(f"'{nome}'",
                                  self.js("return [...document.querySelectorAll('#aviso bdi')].map(b => b.textContent)"))

    def test_uma_colagem_de_uma_linha_longa_demais(self):
        """A one-line paste past the console's limit is taken as the page
        takes a pasted script: refused, numbered, and the field left
        empty; one of 100 MiB too. A short one is left to the field."""
        for ident, tamanho, letra in [("comando", 100 << 20, "x"), ("comando", 1016, "x"), ("comando", 600, "é"),
                                      ("nome", 100 << 20, "x")]:
            recusa = "line 1: line longer than 1024 bytes"
            with self.subTest(ident, tamanho=tamanho, letra=letra):
                self.setUp()
                cancelada = self.js("""const campo = document.getElementById(arguments[0]);
                    const dados = new DataTransfer();
                    dados.setData('text/plain', 'insere 1 ' + arguments[2].repeat(arguments[1]));
                    campo.focus();
                    return !campo.dispatchEvent(new ClipboardEvent('paste', {clipboardData: dados, bubbles: true,
                                                                             cancelable: true}));""", ident, tamanho,
                                    letra)
                self.espera_roteiro()
                self.assertTrue(cancelada)
                self.assertEqual(self.js("return document.getElementById(arguments[0]).value.length", ident), 0)
                self.assertIn(recusa, self.texto("recusa"))
                self.digita("foo")
                self.assertIn("line 2: unknown command 'foo'", self.texto("recusa"))
        # A one-line paste the console takes, 1024 bytes at most, goes into
        # the field, as typed.
        self.setUp()
        self.assertFalse(self.js("""const dados = new DataTransfer(); dados.setData('text/plain', 'x'.repeat(1024));
            return !document.getElementById('comando').dispatchEvent(new ClipboardEvent('paste',
              {clipboardData: dados, bubbles: true, cancelable: true}));"""))

    def test_a_sessao_guardada_enquanto_se_usa(self):
        """The session is kept as it goes: a tab that dies without leaving
        the page (here, one whose leaving saves nothing) finds its states
        again."""
        for ultima in ("xyz", ""):
            with self.subTest(ultima=ultima):
                self.setUp()
                self.digita("insere 5 Ana", "insere 7 Bo", ultima)
                # The page's own save on leaving never runs.
                self.js("addEventListener('pagehide', (ev) => ev.stopImmediatePropagation(), true)")
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script(
                    "const s = sessionStorage.getItem('fila-sessao'); return s !== null && JSON.parse(s).linhas === 3"))
                NAVEGADOR.refresh()
                WebDriverWait(NAVEGADOR, PRAZO).until(
                    lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
                self.assertEqual((self.texto("estado"), self.js("return fila.array()")),
                                 ("state 2 of 2", [[7, "Bo"], [5, "Ana"]]))
                self.digita("foo")
                self.assertIn("line 4: unknown command 'foo'", self.texto("recusa"))

    def test_uma_linha_de_8_mib_digitada_nao_perde_os_estados(self):
        """A refused line of 8 MiB typed: the states are kept on a reload,
        and the typed history keeps what the console would, a line still
        too long."""
        self.digita("insere 5 Ana", "insere 7 Bo")
        self.js("document.getElementById('comando').value = 'insere 1 ' + 'x'.repeat(8 << 20)")
        self.digita("")
        self.assertIn("line 3: line longer than 1024 bytes", self.texto("recusa"))
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertEqual(self.texto("estado"), "state 2 of 2")
        campo = NAVEGADOR.find_element(By.ID, "comando")
        campo.send_keys(Keys.ARROW_UP)
        guardada = self.js("return document.getElementById('comando').value")
        self.assertTrue(guardada.startswith("insere 1 xxx"))
        self.assertLess(len(guardada), 2048)
        campo.send_keys(Keys.ENTER)
        self.assertIn("line 4: line longer than 1024 bytes", self.texto("recusa"))

    def test_os_limites_do_cenario(self):
        """The bounds as the docs give them: a link of exactly 8,192
        characters opens, one more is refused; a script is read up to
        1 MiB; lines run again and again at one state are kept once."""
        b64 = lambda b: base64.urlsafe_b64encode(b).decode().rstrip("=")

        def sob_medida(tamanho):
            """A page's address, with a query of its own to make up what
            base64's steps cannot, and a script of comments, none longer
            than the console takes, that bring the page's link to tamanho
            characters."""
            for k in range(8192):
                comentarios = b"".join(b"#" + b"x" * min(999, k - i) + b"\n" for i in range(0, k, 1000))
                roteiro = b"insere 1 A\n" + comentarios + b"# fila.html: state 1 of 1\n"
                falta = tamanho - len("file://" + PAGINA + "#cenario=" + b64(roteiro))
                if falta in (0, 2, 3, 4, 5):
                    return "file://" + PAGINA + ("?" + "q" * (falta - 1) if falta else ""), roteiro
            self.fail(tamanho)

        def abre(endereco):
            NAVEGADOR.get("about:blank")
            NAVEGADOR.get(endereco)
            WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))

        # A link of exactly 8,192 characters is made and opens; one more is
        # neither made nor opened.
        for tamanho, cabe in [(8192, True), (8193, False)]:
            with self.subTest(tamanho=tamanho):
                pagina, roteiro = sob_medida(tamanho)
                abre(pagina)
                self.js("for (const l of arguments[0]) fila.comando(l)", roteiro.decode().split("\n")[:-2])
                clica("endereco")
                self.assertEqual(self.js("return location.href.length"), tamanho if cabe else len(pagina))
                self.assertEqual("The page's address now holds this session" in self.texto("aviso"), cabe,
                                 self.texto("aviso"))
                abre(pagina + "#cenario=" + b64(roteiro))
                WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "session" in self.texto("aviso"))
                self.espera_roteiro()
                self.assertEqual("The session it holds is back" in self.texto("aviso"), cabe, self.texto("aviso"))
        # A script of 1.5 MiB: its first 1,048,576 bytes are read.
        self.setUp()
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        linha = b"tamanho" + b" " * 1000 + b"\n"
        with tempfile.TemporaryDirectory() as pasta:
            caminho = os.path.join(pasta, "g.txt")
            with open(caminho, "wb") as f:
                f.write(linha * (3 * 1048576 // 2 // len(linha)))
            NAVEGADOR.find_element(By.ID, "abre-roteiro").send_keys(caminho)
            WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "g.txt" in self.texto("aviso"))
        self.assertIn("Only its first 1048576 bytes were read", self.texto("aviso"))
        self.assertEqual(self.texto("saida"), "0 of 100\n" * (1048576 // len(linha)))
        cdp("Emulation.setEmulatedMedia", features=[])
        # 10,000 lines of 1,000 blanks and tamanho, at one state: kept once,
        # so that a reload finds every state.
        self.setUp()
        self.js("fila.comando('insere 1 A'); const l = ' '.repeat(1000) + 'tamanho';"
                "for (let i = 0; i < 10000; i++) fila.comando(l);")
        NAVEGADOR.refresh()
        WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: n.execute_script("return document.body.dataset.pronta === '1'"))
        self.assertIn("its 1 state was kept", self.texto("aviso"))

    def test_um_diario_diz_qual_e_a_proxima_linha(self):
        with tempfile.TemporaryDirectory() as pasta:
            caminho = os.path.join(pasta, "dois.diario")
            subprocess.run([TRIAGEM, "-d", caminho], input=b"insere 1 A\ninsere 2 B\n", capture_output=True, check=True)
            NAVEGADOR.find_element(By.ID, "abre-diario").send_keys(caminho)
            WebDriverWait(NAVEGADOR, PRAZO).until(lambda n: "dois.diario" in self.texto("aviso"))
        self.assertIn("the next line is line 3, after the 2 lines of inserts", self.texto("aviso"))


# The chart as drawn, in CSS pixels from its top left corner: its size,
# the axes and gridlines, the labels of each axis and their titles, the
# bounds' names, each mark (the states it stands for, its shape and its
# box, its ring) and the count written beside a mark of several changes.
DESENHO_DO_GRAFICO = """const svg = document.getElementById('grafico'), o = svg.getBoundingClientRect();
    const caixa = (e) => { const r = e.getBoundingClientRect();
                           return [r.left - o.left, r.top - o.top, r.right - o.left, r.bottom - o.top]; };
    const linha = (l) => ['x1', 'y1', 'x2', 'y2'].map(a => Number(l.getAttribute(a)));
    const textos = (s) => [...svg.querySelectorAll(s)].map(t => [t.textContent, ...caixa(t)]);
    return {
      tamanho: [o.width, o.height, document.getElementById('caixa-grafico').clientWidth],
      corpo: parseFloat(getComputedStyle(document.body).fontSize),
      eixos: [...svg.querySelectorAll('line.eixo')].map(linha),
      grade: [...svg.querySelectorAll('line.marca')].map(l => [Number(l.dataset.c), ...linha(l)]),
      rotulosN: [...svg.querySelectorAll('text[data-n]')].map(t => [Number(t.dataset.n), ...caixa(t)]),
      rotulosC: [...svg.querySelectorAll('text[data-c]')].map(t => [Number(t.dataset.c), ...caixa(t)]),
      titulos: textos('text.titulo'),
      nomes: textos('text.nome-limite'),
      quantas: textos('text.quantas'),
      ultimaCamada: svg.lastElementChild.getAttribute('class'),
      marcas: [...svg.querySelectorAll('g.ponto')].map(g => {
        const m = g.transform.baseVal.consolidate().matrix, forma = g.firstElementChild,
              anel = g.querySelector('.atual'), f = forma.transform.baseVal.consolidate();
        return { estados: g.dataset.estados.split(' ').map(Number), tipo: g.getAttribute('class').split(' ')[1],
                 n: Number(g.dataset.n), c: Number(g.dataset.comparacoes), x: m.e, y: m.f,
                 forma: forma.tagName, r: Number(forma.getAttribute('r')),
                 deslocada: f ? [f.matrix.e, f.matrix.f] : [0, 0],
                 pontos: (forma.getAttribute('points') || '').split(' ').filter(Boolean).map(p => p.split(',').map(Number)),
                 caixa: caixa(forma),
                 anel: anel && [Number(anel.getAttribute('r')), Number(anel.getAttribute('cx') || 0),
                                Number(anel.getAttribute('cy') || 0)] };
      }),
    }"""


def sobrepoem(a, b, folga=0.5):
    """Whether two boxes [left, top, right, bottom] overlap by more than folga."""
    return min(a[2], b[2]) - max(a[0], b[0]) > folga and min(a[3], b[3]) - max(a[1], b[1]) > folga


def limite_do_grafico():
    """The number of changes the chart holds, as the page's documentation
    promises it."""
    return int(re.search(r"the latest (\d+) \(a history of thousands", do_projeto("docs", "pagina.md")).group(1))


class DesenhoDoCusto(Base):
    """The cost chart checked against what it must show: its axes square
    and from 0, its labels beside what they name, every mark inside the
    plot and shaped as the legend names it, a ring round the state shown
    and no larger than it needs; no mark hidden under another with its
    count unseen, and no mark over a bound's name."""

    def desenho(self):
        self.quadro()
        return self.js(DESENHO_DO_GRAFICO)

    def confere_desenho(self, d, maior_n):
        corpo = d["corpo"]
        largura, altura, caixa = d["tamanho"]
        self.assertAlmostEqual(largura, min(caixa, 48 * corpo), delta=1)
        # The axes: across at c = 0 from n = 0 to the end, up at n = 0 from c = 0 to the top.
        grade = {c: (x1, y1, x2, y2) for c, x1, y1, x2, y2 in d["grade"]}
        n_em = {n: (esq + dir_) / 2 for n, esq, _, dir_, _ in d["rotulosN"]}
        c_max = max(grade)
        ns = sorted(n_em)
        fim = ns[-1]
        esperado_fim = min(100, max(4, 1 << (maior_n - 1).bit_length()))
        self.assertEqual((ns[0], fim), (0, esperado_fim))
        x0, y0, x_fim, y0_ = grade[0]
        self.assertEqual(y0, y0_)
        topo = grade[c_max][1]
        [horizontal, vertical] = sorted(d["eixos"], key=lambda e: e[0] == e[2])
        self.assertEqual(horizontal, [x0, y0, x_fim, y0])
        self.assertEqual(vertical, [x0, y0, x0, topo])
        self.assertLess(topo, y0)
        self.assertTrue(0 <= x0 < x_fim <= largura and 0 < topo < y0 <= altura)
        # Gridlines evenly spaced from 0 up, each level of a small chart its own.
        cs = sorted(grade)
        passo = cs[1] - cs[0]
        self.assertEqual(cs, list(range(0, c_max + 1, passo)))
        if c_max <= 8:
            self.assertEqual(passo, 1)
        for c in cs:
            self.assertEqual(grade[c][0], x0)
            self.assertEqual(grade[c][2], x_fim)
            self.assertAlmostEqual(grade[c][1], y0 - c / c_max * (y0 - topo), places=3)
        x = lambda n: x0 + n / fim * (x_fim - x0)
        # Each count's label left of the upright axis, centred on its gridline.
        self.assertEqual(sorted(c for c, *_ in d["rotulosC"]), cs)
        for c, esq, cima, dir_, baixo in d["rotulosC"]:
            with self.subTest(rotulo_c=c):
                self.assertGreaterEqual(esq, 0)
                self.assertLess(dir_, x0 - 2)
                self.assertAlmostEqual((cima + baixo) / 2, grade[c][1], delta=0.25 * corpo)
        # Each n's label under the axis, centred on its n.
        for n, esq, cima, dir_, baixo in d["rotulosN"]:
            with self.subTest(rotulo_n=n):
                self.assertAlmostEqual((esq + dir_) / 2, x(n), delta=0.5)
                self.assertGreater(cima, y0 + 2)
                self.assertLessEqual(baixo, altura)
        # The titles: the axis across centred under its labels, the count's
        # above the plot, at the left.
        titulos = {t: caixa_ for t, *caixa_ in d["titulos"]}
        n_titulo, c_titulo = titulos["n, the entries after the change"], titulos["comparisons"]
        self.assertAlmostEqual((n_titulo[0] + n_titulo[2]) / 2, (x0 + x_fim) / 2, delta=0.5)
        self.assertGreater(n_titulo[1], max(b for *_, b in d["rotulosN"]) - 1)
        self.assertLessEqual(n_titulo[3], altura + 0.5)
        self.assertLessEqual(c_titulo[3], topo)
        self.assertLess(c_titulo[0], x0)
        # The bounds' names in the key above the plot, inside the chart.
        self.assertEqual(sorted(t for t, *_ in d["nomes"]), ["2⌊log₂ n⌋", "⌊log₂ n⌋"])
        for _, esq, cima, dir_, baixo in d["nomes"]:
            self.assertTrue(0 <= esq and dir_ <= largura + 0.5 and 0 <= cima and baixo <= topo, d["nomes"])
        # Every mark inside the plot, at its n and count, shaped as the legend
        # names its kind; the ring round the state shown, centred on it.
        [r] = {m["r"] for m in d["marcas"] if m["forma"] == "circle"} or {0.4 * corpo}
        for m in d["marcas"]:
            with self.subTest(marca=m["estados"]):
                self.assertAlmostEqual(m["x"], x(m["n"]), places=3)
                self.assertAlmostEqual(m["y"], y0 - m["c"] / c_max * (y0 - topo), places=3)
                esq, cima, dir_, baixo = m["caixa"]
                self.assertTrue(x0 - r - 1 <= esq and dir_ <= x_fim + 2 * r + 1 and topo - 2 * r <= cima and
                                baixo <= y0 + 2 * r, m)
                self.confere_forma(m, r)
                if m["anel"]:
                    raio, cx, cy = m["anel"]
                    self.assertAlmostEqual(cx, m["deslocada"][0], places=3)
                    self.assertAlmostEqual(cy, m["deslocada"][1], places=3)
                    alcance = max(math.hypot(esq + dir_ - 2 * m["x"], baixo + cima - 2 * m["y"]) / 2,
                                  (dir_ - esq) / 2, (baixo - cima) / 2)
                    self.assertGreaterEqual(raio, alcance)
                    self.assertLessEqual(raio, 2 * r + 1e-6)

    def confere_forma(self, m, r):
        """A circle of the chart's r; a triangle with its point up, level,
        its sides alike; a diamond: a square on its corner. Each as large
        as the circle, give or take a quarter, and centred on its place."""
        if m["tipo"] == "insercao":
            self.assertEqual((m["forma"], m["r"]), ("circle", r))
            return
        pontos = m["pontos"]
        lados = [math.dist(a, b) for a, b in zip(pontos, pontos[1:] + pontos[:1])]
        centro = [sum(p[i] for p in pontos) / len(pontos) for i in (0, 1)]
        self.assertEqual(m["forma"], "polygon")
        self.assertLess(math.hypot(*centro), 0.05 * r, m)
        self.assertLess(max(lados) / min(lados), 1.02, m)
        if m["tipo"] == "remocao":
            self.assertEqual(len(pontos), 3, m)
            ponta, a, b = pontos
            self.assertAlmostEqual(ponta[0], 0, places=6)
            self.assertAlmostEqual(a[1], b[1], places=6)
            self.assertAlmostEqual(a[0], -b[0], places=6)
            self.assertLess(ponta[1], a[1])
            alcance = max(math.hypot(*p) for p in pontos)
        else:
            self.assertEqual(len(pontos), 4, m)
            diagonais = [math.dist(pontos[0], pontos[2]), math.dist(pontos[1], pontos[3])]
            self.assertAlmostEqual(diagonais[0], diagonais[1], places=6)
            self.assertAlmostEqual(abs(pontos[0][0] - pontos[2][0]) + abs(pontos[1][1] - pontos[3][1]), 0, places=6)
            alcance = diagonais[0] / 2
        self.assertTrue(0.75 * r <= alcance <= 1.6 * r, (m, r))

    def test_o_desenho_diz_o_que_a_legenda_diz(self):
        """Small charts and full ones, on a wide screen and a phone at
        200 %: checked against what they must show."""
        casos = [
            # (name, lines, the largest n, screen)
            ("n up to 3", ["insere 1 A", "insere 2 B", "insere 3 C"], 3, None),
            ("n up to 4, a power of two", ["insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D"], 4, None),
            ("n up to 8", [f"insere {i} P{i}" for i in range(8)] + ["retira", "altera 9 P1"], 8, None),
            ("n up to 16, 8 comparisons up", [f"insere {i} P{i}" for i in range(16)] + ["retira"], 16, None),
            ("n up to 64, every kind", [f"insere {i % 7} P{i}" for i in range(64)] +
             ["retira", "altera 0 P3", "altera 9 P40", "remove P20"], 64, None),
            ("n up to 100", [f"insere {(i * 37) % 11} P{i}" for i in range(100)] + ["retira", "altera 3 P50"],
             100, None),
            ("on a phone at 200 %", [f"insere {i % 5} P{i}" for i in range(20)] + ["retira", "altera 9 P3"], 20,
             (375, 812, 2)),
        ]
        for nome, linhas, maior_n, tela_ in casos:
            with self.subTest(nome):
                self.setUp()
                if tela_:
                    tela(*tela_)
                self.js("for (const l of arguments[0]) fila.comando(l)", linhas)
                self.confere_desenho(self.desenho(), maior_n)
                tela_normal()

    def test_o_grafico_guarda_o_que_a_documentacao_promete(self):
        limite = limite_do_grafico()
        self.assertEqual(self.texto("custo-limite"), str(limite))
        self.js("for (let i = 0; i < arguments[0]; i++) fila.comando(i % 2 ? 'retira' : 'insere ' + i % 9 + ' A');",
                limite + 11)
        estados = sorted(e for m in self.desenho()["marcas"] for e in m["estados"])
        self.assertEqual(estados, list(range(12, limite + 12)))

    def test_nenhuma_marca_escondida_nem_sobre_o_nome_de_uma_linha(self):
        """Random sessions: no two marks in one place, each mark of several
        changes says how many, over every mark; no mark and no count over
        a bound's name."""
        for semente in range(8):
            with self.subTest(semente=semente):
                self.setUp()
                sorte = random.Random(semente)
                linhas = [f"insere {sorte.randint(0, 9)} P{i}" for i in range(sorte.randint(20, 90))]
                linhas += linhas_ao_acaso(semente, sorte.randint(30, 120))
                self.js("for (const l of arguments[0]) fila.comando(l)", linhas)
                d = self.desenho()
                marcas = d["marcas"]
                atual = int(self.texto("estado").split()[1])
                por_estado = sorted(e for m in marcas for e in m["estados"])
                self.assertEqual(len(por_estado), len(set(por_estado)))
                self.assertEqual(por_estado[-1], atual)
                self.assertEqual([bool(m["anel"]) for m in marcas], [atual in m["estados"] for m in marcas])
                # No mark more than three quarters under another.
                def coberta(a, b):
                    largura_ = min(a[2], b[2]) - max(a[0], b[0])
                    altura_ = min(a[3], b[3]) - max(a[1], b[1])
                    return largura_ > 0 and altura_ > 0 and largura_ * altura_ > 0.75 * (a[2] - a[0]) * (a[3] - a[1])
                juntas = [(a["estados"], b["estados"]) for a in marcas for b in marcas
                          if a is not b and coberta(a["caixa"], b["caixa"])]
                self.assertEqual(juntas, [])
                centros = [((m["caixa"][0] + m["caixa"][2]) / 2, (m["caixa"][1] + m["caixa"][3]) / 2) for m in marcas]
                # Each mark of several changes has its count beside it.
                quantas = [q for q in d["quantas"]]
                for m, centro in zip(marcas, centros):
                    if len(m["estados"]) > 1:
                        perto = [q for q in quantas if q[0] == str(len(m["estados"])) and
                                 abs((q[1] + q[3]) / 2 - centro[0]) < 2 * d["corpo"] and
                                 abs((q[2] + q[4]) / 2 - centro[1]) < d["corpo"]]
                        self.assertTrue(perto, m)
                self.assertEqual(len(quantas), sum(len(m["estados"]) > 1 for m in marcas))
                # The counts are drawn over the marks, inside the chart.
                if quantas:
                    self.assertEqual(d["ultimaCamada"], "quantas")
                for q in quantas:
                    self.assertTrue(0 <= q[1] and q[3] <= d["tamanho"][0] + 0.5, q)
                # No mark and no count over a bound's name, nor one name over the other.
                nomes = [n[1:] for n in d["nomes"]]
                self.assertEqual(len(nomes), 2)
                self.assertFalse(sobrepoem(*nomes))
                cobertos = [(m["estados"], n) for m in marcas for n in nomes if sobrepoem(m["caixa"], n)]
                cobertos += [(q[0], n) for q in quantas for n in nomes if sobrepoem(q[1:], n)]
                self.assertEqual(cobertos, [])


# The source's box and what it shows of the lit lines: for each lit line,
# its number, whether it is in the box's view, and the notes above and
# below the box.
LUZ_NA_CAIXA = """const caixa = document.getElementById('fonte-codigo'), c = caixa.getBoundingClientRect();
    const dentro = (r) => r.top >= c.top - 1 && r.bottom <= c.bottom + 1;
    const nota = (id) => { const e = document.getElementById(id);
                           return e ? [e.textContent, e.checkVisibility() && e.scrollWidth <= e.clientWidth + 1] : ['', false]; };
    return [[...caixa.querySelectorAll('.linha-fonte.acesa')].map(e =>
              [Number(e.dataset.linha), dentro(e.getBoundingClientRect())]),
            nota('fonte-acima'), nota('fonte-abaixo'), caixa.scrollTop]"""


class FonteAVista(Base):
    """The source's box keeps what is lit in view, or says where the rest
    is; it is read from the back of a room and wraps only between words."""

    # Ana over Bo, whose children are both 1: Bo altered to 4 stays where
    # it is, after four comparisons in three functions.
    SEM_MOVIMENTO = ["insere 9 Ana", "insere 5 Bo", "insere 5 Cy", "insere 1 Di", "insere 1 Ed"]

    def confere_a_luz(self, dito):
        """Every lit line in the box's view, or named by the note on the side
        it lies, which is shown whole; no note names a line in view."""
        luzes, acima, abaixo, _ = self.js(LUZ_NA_CAIXA)
        self.assertNotEqual(luzes, [], dito)
        numeros = lambda nota: [int(n) for n in re.findall(r"\d+", nota[0])]
        linhas = [n for n, _ in luzes]
        fora = [n for n, vista in luzes if not vista]
        self.assertEqual(sorted(numeros(acima) + numeros(abaixo)), sorted(fora), (dito, luzes, acima, abaixo))
        for nota, lado in [(acima, "above"), (abaixo, "below")]:
            if numeros(nota):
                self.assertTrue(nota[1], (dito, nota))
                self.assertIn(lado, nota[0])
                # Each named line is on that side of the view.
                for n in numeros(nota):
                    self.assertEqual(n in linhas, True)
        return luzes

    def test_cada_linha_acesa_a_vista_ou_dita(self):
        """A change with no move lights four lines in three functions: each
        is in the box's view, or the box says where it is, also once the
        box is scrolled by hand to either end."""
        for largura, altura in [(1280, 600), (1280, 960), (1920, 1080)]:
            with self.subTest(tela=f"{largura}x{altura}"):
                tela(largura, altura)
                self.setUp()
                self.js("for (const l of arguments[0]) fila.comando(l)", self.SEM_MOVIMENTO)
                self.js("document.getElementById('fonte').scrollIntoView()")
                self.digita("altera 4 Bo")
                self.quadro()
                luzes = self.confere_a_luz("as shown")
                self.assertEqual(len(luzes), 4)
                for fim_ in ("0", "caixa.scrollHeight"):
                    self.js(f"const caixa = document.getElementById('fonte-codigo'); caixa.scrollTop = {fim_};")
                    self.quadro()
                    self.confere_a_luz(f"scrolled to {fim_}")
                # Nothing lit, nothing said.
                self.digita("lista")
                self.quadro()
                _, acima, abaixo, _ = self.js(LUZ_NA_CAIXA)
                self.assertEqual((acima[0], abaixo[0]), ("", ""))
                tela_normal()

    def test_a_caixa_so_rola_para_mostrar_a_luz(self):
        """A step whose lit lines are in view leaves the box where it is."""
        tela(1280, 800)
        self.setUp()
        self.js("for (let i = 0; i < 31; i++) fila.comando('insere ' + i + ' P' + i)")
        self.js("document.getElementById('fonte').scrollIntoView()")
        self.digita("insere 99 Zu")
        self.quadro()
        luzes, _, _, _ = self.js(LUZ_NA_CAIXA)
        self.assertTrue(luzes and all(v for _, v in luzes), luzes)
        # The box moved by hand half way down, the lit lines still in view.
        self.js("""const caixa = document.getElementById('fonte-codigo');
            caixa.scrollTop = Math.floor((caixa.scrollHeight - caixa.clientHeight) / 2)""")
        self.quadro()
        antes = self.js(LUZ_NA_CAIXA)
        self.assertGreater(antes[3], 10)
        self.assertTrue(all(v for _, v in antes[0]), antes)
        vistos = []
        while NAVEGADOR.find_element(By.ID, "proximo").is_enabled():
            clica("proximo")
            self.quadro()
            vistos.append(self.js(LUZ_NA_CAIXA)[3])
        self.assertGreater(len(vistos), 2)
        self.assertEqual(vistos, [antes[3]] * len(vistos))
        tela_normal()

    def test_o_codigo_legivel_de_longe_e_partido_entre_palavras(self):
        """The code no smaller than the body's text; on a phone at 200 %, no
        word of it split across two lines."""
        tela(1920, 1080)
        self.setUp()
        enche(12)
        self.digita("retira")
        tamanhos = self.js("""return [parseFloat(getComputedStyle(document.body).fontSize),
            Math.min(...[...document.querySelectorAll('#fonte-codigo code, #fonte-codigo .numero')].map(e =>
              parseFloat(getComputedStyle(e).fontSize)))]""")
        self.assertGreaterEqual(tamanhos[1], tamanhos[0])
        tela(375, 812, 2)
        self.setUp()
        enche(12)
        self.digita("retira")
        self.js("document.querySelector('#fonte summary').click()")
        self.quadro()
        partidas = self.js("""const partidas = [];
            for (const code of document.querySelectorAll('#fonte-codigo code')) {
              const texto = code.firstChild;
              if (!texto) continue;
              for (const m of texto.data.matchAll(/\\w+/g)) {
                const r = document.createRange();
                r.setStart(texto, m.index);
                r.setEnd(texto, m.index + m[0].length);
                const linhas = new Set([...r.getClientRects()].filter(q => q.width > 0).map(q => Math.round(q.top)));
                if (linhas.size > 1) partidas.push(m[0]);
              }
            }
            return partidas""")
        self.assertEqual(partidas, [])
        self.assertEqual(self.js("return document.documentElement.scrollWidth - document.documentElement.clientWidth"),
                         0)
        tela_normal()


# A command run, and then each of its states stepped through: the lines
# of the comparisons the module evaluated, the reports it made, the count
# of comparisons shown, and the lines lit at each state.
CADA_COMPARACAO = """const p = fila.pagina, feitos = [];
    for (const linha of arguments[0]) {
      const antes = p.atual;
      p.comando(linha);
      if (p.atual === antes) continue;
      const comparadas = fila.comparacoes(), relatos = fila.relatos();
      const acesas = [];
      for (let e = 0; e < Math.max(1, p.quadros.length); e++) {
        if (e > 0) document.getElementById('proximo').click();
        acesas.push([...document.querySelectorAll('#fonte-codigo .linha-fonte.acesa')].map(l => Number(l.dataset.linha)));
      }
      feitos.push([linha, comparadas, relatos, document.getElementById('custo-mudanca').textContent, acesas]);
    }
    return feitos"""


class ContaOQueOCodigoFaz(Base):
    """Every comparison the module evaluates is one the page counts and
    lights, once: the page's build has the module tell each comparison
    as it evaluates it, apart from its reports."""

    def test_cada_comparacao_contada_e_acesa_uma_vez(self):
        vistos = set()
        for semente in (30, 31):
            with self.subTest(semente=semente):
                self.setUp()
                linhas = [f"insere {i % 7} P{i % 9}" for i in range(12)] + linhas_ao_acaso(semente, 160)
                for linha, comparadas, relatos, texto, acesas in self.js(CADA_COMPARACAO, linhas):
                    m = CUSTO.match(texto)
                    contada = int(m.group(3)) if m else 0
                    self.assertEqual(contada, len(comparadas), (linha, comparadas, relatos, texto))
                    # The comparisons' lines are the lines of the reports
                    # that are not starts, one each; the lines lit over the
                    # change's states, those and the starts'.
                    comparacoes = sorted(r[5] for r in relatos if r[0] not in INICIOS)
                    self.assertEqual(comparacoes, sorted(comparadas), (linha, relatos))
                    if len(acesas) > 1 or any(acesas):
                        self.assertEqual(sorted(set(n for a in acesas for n in a)),
                                         sorted(set(r[5] for r in relatos)), (linha, relatos, acesas))
                    for n in comparadas:
                        vistos.add(funcao_da_linha(n))
                        if funcao_da_linha(n) == "recolocaElemento" and TIPO["sobe"] in [r[0] for r in relatos]:
                            vistos.add("an altered entry's rise")
        self.assertLessEqual({"promoverElemento", "recolocaElemento", "desceUmNivel", "an altered entry's rise"},
                             vistos)


# A class's names of twelve characters and priorities of nine digits.
NOMES_DE_12 = ["Ana Carolina", "Maria Helena", "João Gabriel", "Pedro Miguel", "Luiz Eduardo", "Rafael Souza",
               "Bruna Santos", "Lucas Mendes", "Júlia Moraes", "Tiago Campos"]
ARVORE_INTEIRA = """const c = document.getElementById('caixa-arvore');
    return [c.scrollWidth - c.clientWidth, c.scrollHeight - c.clientHeight,
            document.getElementById('visao').getBoundingClientRect().width,
            [...document.querySelectorAll('#arvore g.no')].filter(g =>
              g.querySelector('text.nome').textContent !== g.dataset.nome).map(g => g.dataset.nome)]"""


class TamanhosELimites(Base):
    """A class's tree whole on a projector, and the array's heading
    counting patients."""

    def test_31_nomes_de_12_letras_inteiros_num_projetor(self):
        """31 entries with names of 12 characters and priorities of nine
        digits: whole at 1920x1080, every name whole, no overview; the
        same after a 32nd entry, which needs the overview, is taken out
        again; on a smaller screen, the overview."""
        tela(1920, 1080)
        self.setUp()
        self.js("""for (let i = 0; i < 31; i++)
            fila.comando('insere ' + (100000000 + (i * 7919) % 900000000) + ' ' + arguments[0][i % 10]);""", NOMES_DE_12)
        self.quadro()
        self.assertEqual(self.js(ARVORE_INTEIRA), [0, 0, 0, []])
        self.digita("insere 999999999 Zacarias Figueiredo")
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
            "return document.getElementById('visao').getBoundingClientRect().width > 0"))
        self.digita("retira")
        self.quadro()
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
            "return document.getElementById('visao').getBoundingClientRect().width === 0"))
        self.quadro()
        self.assertEqual(self.js(ARVORE_INTEIRA), [0, 0, 0, []])
        # Every label at the body's size, none over another, a name's second
        # line under its first, each edge from under its parent's name.
        m = self.js(Legibilidade.MEDE)
        self.assertEqual((m["pequenos"], m["sobrepostos"]), ([], []))
        self.assertEqual(self.js("""const no = (k) => document.querySelector(`#arvore g.no[data-posicao="${k}"]`);
            const linhas = [...document.querySelectorAll('#arvore text.nome')].filter(t => {
              const [a, b] = [...t.children].map(l => l.getBoundingClientRect());
              return !b || b.top < a.bottom - 1; }).map(t => t.textContent);
            const arestas = [...document.querySelectorAll('#arvore line.aresta')].filter(l =>
              l.getBoundingClientRect().top < no(l.dataset.pai).querySelector('text.nome').getBoundingClientRect().bottom - 1)
              .map(l => l.dataset.filho);
            return [linhas, arestas]"""), [[], []])
        # A window where the whole tree is a little wider than its box: the
        # overview comes, and the tree scrolls.
        largura_da_arvore, caixa = self.js("""return [document.getElementById('arvore').getBoundingClientRect().width,
            document.getElementById('caixa-arvore').clientWidth]""")
        tela(int(largura_da_arvore - 100 + 1920 - caixa), 1080)
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
            "return document.getElementById('visao').getBoundingClientRect().width > 0"))
        tela(1024, 768)
        WebDriverWait(NAVEGADOR, 10).until(lambda n: n.execute_script(
            "return document.getElementById('visao').getBoundingClientRect().width > 0"))
        tela_normal()

    def test_um_nome_de_duas_palavras_em_duas_linhas(self):
        """A label of two words or more on two lines, split at the space
        nearest its middle, the first on a tie; one of one word on one."""
        for nome, linhas in [("Ana Carolina", ["Ana ", "Carolina"]), ("Zé", ["Zé"]),
                             ("Ana Maria Souza", ["Ana ", "Maria S…"]), ("Maximilianos", ["Maximilianos"]),
                             ("مريض جديد جدا", ["مريض ", "جديد ج…"])]:
            with self.subTest(nome):
                self.setUp()
                self.js("fila.comando(arguments[0])", f"insere 5 {nome}")
                self.assertEqual(self.js("return [...document.querySelectorAll('#arvore text.nome tspan')]"
                                         ".map(t => t.textContent)"), linhas)

    def test_o_titulo_do_array_conta_os_pacientes(self):
        capacidade = int(re.search(r"#define CAPACIDADE_FILA (\d+)", do_projeto("include", "FilaPrioridadeHeap.h"))
                         .group(1))
        for linhas, esperado in [([], f"The array: no patients in its {capacidade} places"),
                                 (["insere 5 Ana"], f"The array: 1 patient in its {capacidade} places"),
                                 ([f"insere {i} P{i}" for i in range(12)],
                                  f"The array: 12 patients in its {capacidade} places"),
                                 ([f"insere {i} P{i}" for i in range(12)] + ["retira"],
                                  f"The array: 11 patients in its {capacidade} places")]:
            with self.subTest(linhas=len(linhas)):
                self.setUp()
                self.js("for (const l of arguments[0]) fila.comando(l)", linhas)
                self.assertEqual(self.texto("titulo-array"), esperado)
        # Back shows the state's own count.
        clica("volta")
        self.assertEqual(self.texto("titulo-array"), f"The array: 12 patients in its {capacidade} places")


class RitmoDeUmRoteiro(Base):
    """What a script run at once shows while it goes faster: its costs
    are those of its lines, and Pause shows its whole answer so far."""

    def test_um_roteiro_corrido_conta_cada_mudanca(self):
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.cola("comando", "insere 1 A\ninsere 2 B\nconsulta\nretira\naltera 5 A\nxyz\ninsere 3 C")
        self.espera_roteiro()
        clica("custo-detalhes")
        self.quadro()
        linhas = self.js("""return [...document.querySelectorAll('#custo-tabela tbody tr')].map(tr =>
            [...tr.cells].slice(0, 3).map(c => c.textContent))""")
        self.assertEqual(linhas, [["1", "insertion", "1"], ["2", "insertion", "2"], ["3", "removal", "1"],
                                  ["4", "alteration", "1"], ["5", "insertion", "2"]])
        cdp("Emulation.setEmulatedMedia", features=[])

    def test_pausado_mostra_a_resposta_inteira(self):
        """Run at once, a script of thousands of lines of output: paused,
        the box holds every line's answer so far; at the end, all of it."""
        cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        self.js(RELOGIO_FALSO)
        self.js("fila.comando('insere 5 Ana')")
        self.cola("comando", "consulta\n" * 3000)
        for _ in range(3):
            self.js("tique()")
        clica("toca")
        self.assertEqual(self.texto("toca"), "Play")
        feitas = self.js("return fila.pagina.linhas") - 1
        self.assertGreater(feitas, 500)
        self.assertEqual(self.texto("saida"), "Prio: 5 \tNome: Ana\n" * feitas)
        clica("toca")
        while self.js("return document.body.dataset.roteiro") == "1":
            self.js("tique()")
        self.assertEqual(self.texto("saida"), "Prio: 5 \tNome: Ana\n" * 3000)
        cdp("Emulation.setEmulatedMedia", features=[])
        # Played first, then the rest at once, then paused: the same.
        self.setUp()
        self.js(RELOGIO_FALSO)
        self.js("fila.comando('insere 5 Ana')")
        self.cola("comando", "insere 9 Bo\n" + "consulta\n" * 3000)
        clica("resto")
        for _ in range(3):
            self.js("tique()")
        clica("toca")
        feitas = self.js("return fila.pagina.linhas") - 2
        self.assertGreater(feitas, 500)
        self.assertEqual(self.texto("saida"), "Prio: 9 \tNome: Bo\n" * feitas)

    def test_a_caixa_da_fonte_fica_onde_esta_com_a_nota(self):
        """The notes of lit lines out of view take their room when empty:
        the source's box does not move when one comes."""
        tela(1280, 600)
        self.setUp()
        self.js("for (const l of arguments[0]) fila.comando(l)", FonteAVista.SEM_MOVIMENTO)
        topo = "return document.getElementById('fonte-codigo').getBoundingClientRect().top + scrollY"
        antes = self.js(topo)
        self.digita("altera 4 Bo")
        self.quadro()
        self.assertNotEqual(self.texto("fonte-abaixo"), "")
        self.assertEqual(self.js(topo), antes)
        self.js("const c = document.getElementById('fonte-codigo'); c.scrollTop = c.scrollHeight")
        self.quadro()
        self.assertNotEqual(self.texto("fonte-acima"), "")
        self.assertEqual(self.js(topo), antes)
        tela_normal()

if __name__ == "__main__":
    unittest.main()

// SPDX-License-Identifier: MIT
// The page, fila.html, opened from disk in Firefox ESR, driven over
// WebDriver BiDi by puppeteer-core: random lines typed one by one give
// each the output, the refusals and the array that fila_triagem gives
// them, and the page holds up as a class uses it (a real paste, two quick
// clicks on one button). The Chromium test, pagina_test.py, has the rest;
// a case added here is one more caso(...) below.
//
// Environment: FILA_PAGINA (the page), FILA_TRIAGEM (the console built
// for this machine), FIREFOX (the browser, /usr/bin/firefox-esr by
// default), SEMENTES (the random lines' seeds, comma-separated).
//     node tests/pagina_firefox_test.mjs
// Exits with 77, after one line saying so, where the browser is missing.

import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import assert from "node:assert/strict";

const FIREFOX = process.env.FIREFOX || "/usr/bin/firefox-esr";
const PAGINA = resolve(process.env.FILA_PAGINA || "fila.html");
const TRIAGEM = process.env.FILA_TRIAGEM || "";
const SEMENTES = (process.env.SEMENTES || "29,5").split(",").map(Number);
const LINHAS_POR_SEMENTE = 260;
// A guard against a page that never answers, not a pace it must keep.
const PRAZO = 120000;

if (!existsSync(FIREFOX)) {
  console.log(`${FIREFOX} is not installed: the page's Firefox test is skipped ` +
    "(scripts/setup installs firefox-esr)");
  process.exit(77);
}
for (const [nome, caminho] of [["FILA_PAGINA", PAGINA], ["FILA_TRIAGEM", TRIAGEM]]) {
  if (!caminho || !existsSync(caminho)) {
    console.error(`${nome} must name the ${nome === "FILA_PAGINA" ? "page, fila.html" : "console, fila_triagem"}` +
      ` (it is '${caminho}')`);
    process.exit(2);
  }
}
const { default: puppeteer } = await import("puppeteer-core").catch(() => {
  console.error("puppeteer-core is missing from node_modules: run scripts/setup");
  process.exit(2);
});

// One browser for the whole run, on a profile of its own that goes with it.
let navegador, perfil;
before(async () => {
  perfil = mkdtempSync(join(tmpdir(), "fila-firefox-"));
  navegador = await puppeteer.launch({
    browser: "firefox", executablePath: FIREFOX, headless: true, userDataDir: perfil,
    protocolTimeout: PRAZO,
  });
});
after(async () => {
  await navegador?.close();
  rmSync(perfil, { recursive: true, force: true });
});

// The page freshly opened in a tab of its own, and ways to drive and read
// it; every error the page logs fails the case it came in.
class Pagina {
  static async abre() {
    const p = await navegador.newPage();
    p.setDefaultTimeout(PRAZO);
    await p.setViewport({ width: 1280, height: 1100 });
    const erros = [];
    p.on("console", (m) => { if (m.type() === "error") erros.push(m.text()); });
    p.on("pageerror", (e) => erros.push(String(e)));
    await p.goto("file://" + PAGINA);
    await p.waitForFunction("document.body.dataset.pronta === '1'");
    return Object.assign(new Pagina(), { p, erros });
  }

  js(f, ...args) { return this.p.evaluate(f, ...args); }

  async digita(...linhas) {
    for (const linha of linhas) {
      await this.p.type("#comando", linha);
      await this.p.keyboard.press("Enter");
    }
  }

  texto(id) { return this.js((id) => document.getElementById(id).textContent, id); }

  array() { return this.js(() => fila.array()); }

  // "state i of n" as two numbers.
  async estado() {
    return (await this.texto("estado")).match(/state (\d+) of (\d+)/).slice(1).map(Number);
  }

  // The middle of an element, where a pointer would click it.
  async centro(seletor) {
    return this.js((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }, seletor);
  }

  // What each click from now on reaches: the id of the control under it.
  async anotaCliques() {
    await this.js(() => {
      window.clicados = [];
      document.addEventListener("click", (ev) => {
        const alvo = ev.target.closest("button, input, label, summary, a");
        window.clicados.push(alvo ? alvo.id || alvo.textContent.trim() : ev.target.tagName);
      }, true);
    });
  }

  clicados() { return this.js(() => window.clicados); }

  esperaRoteiro() { return this.p.waitForFunction("document.body.dataset.roteiro !== '1'"); }
}

// opcoes: node:test's own, { todo } for a case the page does not pass yet.
function caso(nome, corpo, opcoes = {}) {
  test(nome, opcoes, async () => {
    const pagina = await Pagina.abre();
    try {
      await corpo(pagina);
    } finally {
      await pagina.p.close();
    }
    assert.deepEqual(pagina.erros, []);
  });
}

// fila_triagem run on a script: its standard output and error, as text.
function console_(linhas) {
  const r = spawnSync(TRIAGEM, [], { input: Buffer.from(linhas.map((l) => l + "\n").join("")) });
  assert.equal(r.error, undefined);
  return { saida: r.stdout.toString(), erros: r.stderr.toString() };
}

// What fila_triagem gives each line of a session, the lines before it
// run first: the output and the refusals of that line alone, and the
// array after it, as heap lists it.
function esperadoDoConsole(linhas) {
  const esperado = [];
  let antes = { saida: "", erros: "" };
  for (let k = 1; k <= linhas.length; k++) {
    const agora = console_(linhas.slice(0, k));
    assert.ok(agora.saida.startsWith(antes.saida) && agora.erros.startsWith(antes.erros));
    const comHeap = console_([...linhas.slice(0, k), "heap"]).saida.slice(agora.saida.length);
    esperado.push({
      saida: agora.saida.slice(antes.saida.length),
      erros: agora.erros.slice(antes.erros.length),
      array: comHeap.split("\n").filter((l) => l).map((l) => {
        const [, prio, nome] = l.match(/^\d+\) Prio: (-?\d+) \tNome: (.*)$/);
        return [Number(prio), nome];
      }),
    });
    antes = agora;
  }
  return esperado;
}

// A session's lines drawn from a seed: mostly insertions, so that the
// queue fills (both default seeds reach 100, and 5 empties it once too),
// on names that repeat (identical entries, ties), with names of
// 29 and 30 bytes, UTF-8, emoji, right-to-left text, control characters,
// the priorities' limits and every kind of refusal. No sai: on the page
// it ends only a script, by design.
function linhasAoAcaso(semente) {
  let s = semente >>> 0;
  const sorte = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
  const um = (lista) => lista[Math.floor(sorte() * lista.length)];
  const validos = ["Ana", "Bo", "Ana Maria", "José", "Zoë 😀", "مريض جديد", "\u202eabc", "O'Brien",
                   "x".repeat(29), "  Ana  "];
  const recusados = ["x".repeat(28) + "é", "y".repeat(30), "A\u0001B", "A\u007fB", "A\u0085B"];
  const nome = () => um(sorte() < 0.9 ? validos : recusados);
  const prioridade = () => sorte() < 0.85 ? String(Math.floor(sorte() * 6))
    : um(["-2147483648", "2147483647", "+0007", "-0", "2147483648", "-2147483649", "5x", "1e3"]);
  const sorteios = [
    [55, () => `insere ${prioridade()} ${nome()}`],
    [6, () => "retira"],
    [5, () => `remove ${nome()}`],
    [10, () => `altera ${prioridade()} ${nome()}`],
    [5, () => `busca ${nome()}`],
    [3, () => "consulta"],
    [8, () => um(["lista", "heap", "arvore", "tamanho"])],
    [1, () => "ajuda"],
    [7, () => um(["", "# a note", "   ", "xyz", "INSERE 1 A", "lista x", "insere", "insere 3",
                  "tamanho 3", "retira\u0001"])],
  ];
  const total = sorteios.reduce((n, [peso]) => n + peso, 0);
  return Array.from({ length: LINHAS_POR_SEMENTE }, () => {
    let r = sorte() * total;
    for (const [peso, faz] of sorteios) if ((r -= peso) < 0) return faz();
    return sorteios[0][1]();
  });
}

for (const semente of SEMENTES) {
  caso(`${LINHAS_POR_SEMENTE} random lines typed one by one, as fila_triagem answers them (seed ${semente})`,
    async (pagina) => {
      const linhas = linhasAoAcaso(semente);
      const esperado = esperadoDoConsole(linhas);
      for (const [k, linha] of linhas.entries()) {
        await pagina.digita(linha);
        const visto = await pagina.js(() => ({
          saida: document.getElementById("saida").textContent,
          erros: document.getElementById("recusa").textContent,
          array: fila.array(),
        }));
        assert.deepEqual(visto, esperado[k], `line ${k + 1} of seed ${semente}: ${JSON.stringify(linha)}`);
      }
    });
}

// A real Ctrl+V through the system's clipboard, in the middle of what is
// typed: the pasted lines run as a script and leave the field empty.
caso("a real paste runs its lines and leaves nothing in the field", async (pagina) => {
  await pagina.js(() => {
    const fonte = document.createElement("textarea");
    fonte.id = "fonte";
    fonte.value = "3 Bo\ninsere 5 Cy\nlista";
    document.body.append(fonte);
    fonte.select();
  });
  await pagina.p.keyboard.down("Control");
  await pagina.p.keyboard.press("c");
  await pagina.p.keyboard.up("Control");
  await pagina.js(() => document.getElementById("fonte").remove());
  await pagina.p.type("#comando", "insere ");
  await pagina.p.keyboard.down("Control");
  await pagina.p.keyboard.press("v");
  await pagina.p.keyboard.up("Control");
  await pagina.esperaRoteiro();
  assert.equal(await pagina.js(() => document.getElementById("comando").value), "");
  assert.deepEqual(await pagina.array(), [[5, "Cy"], [3, "Bo"]]);
  assert.equal(await pagina.texto("saida"), "0) Prio: 5 \tNome: Cy\n1) Prio: 3 \tNome: Bo\n");
});

// Two quick clicks where a button is, as a hurried hand gives them: both
// reach that button, whatever its first click changed on the page. The
// page may take them as one action or as two, never as a click on
// another control. Each row: the lines typed, what is done before the
// clicks, the button, and the states the clicks may leave.
const MOVES = ["insere 5 Ana", "insere 3 Bo", "retira", "insere 7 Cy", "retira", "insere 2 Di", "retira"];
const DUAS_VEZES = [
  ["Forward, from an answer to none", [...MOVES], async (pagina) => {
    for (let i = 0; i < 4; i++) await pagina.p.click("#volta");
    await pagina.js(() => { document.getElementById("nome").value = "Bo"; });
  }, "#avanca", [4, 5]],
  ["Back, from a long answer to none", [...MOVES, "insere 4 Ed", "heap"], async () => {}, "#volta", [7, 6]],
];
for (const [nome, linhas, prepara, botao, aceitos] of DUAS_VEZES) {
  caso(`two quick clicks on a button reach it: ${nome}`, async (pagina) => {
    await pagina.digita(...linhas);
    await prepara(pagina);
    const [, estados] = await pagina.estado();
    await pagina.anotaCliques();
    const [x, y] = await pagina.centro(botao);
    await pagina.p.mouse.click(x, y, { count: 2 });
    const id = botao.slice(1);
    const cliques = await pagina.clicados();
    assert.ok(cliques.length >= 1 && cliques.every((c) => c === id), `the clicks reached ${cliques}`);
    const [atual, depois] = await pagina.estado();
    assert.equal(depois, estados, "no state was dropped");
    assert.ok(aceitos.includes(atual), `state ${atual}`);
  });
}

// SPDX-License-Identifier: MIT
// The page, fila.html, opened from disk in Firefox ESR, driven over
// WebDriver BiDi by puppeteer-core: random lines typed one by one give
// each the output, the refusals and the array that fila_triagem gives
// them, and the page holds up as a class uses it: a real paste, two quick
// clicks on one button, controls that stay where they are, a script
// paused, stopped and run at once, every line's answer, a long history and
// long lines, names isolated, the projector, the moving node in grayscale,
// the command's short description and the content security policy; and its
// newer parts: the source's lit lines, a saved session that fila_triagem
// runs and its link, and practice. The expectations are those of the
// Chromium test, pagina_test.py, which has the rest; a case added here is
// one more caso(...) below.
//
// Environment: FILA_PAGINA (the page), FILA_TRIAGEM (the console built
// for this machine), FIREFOX (the browser, /usr/bin/firefox-esr by
// default), SEMENTES (the random lines' seeds, comma-separated).
//     node tests/pagina_firefox_test.mjs
// Exits with 77, after one line saying so, where the browser is missing.

import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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

// One browser for the whole run, on a profile of its own that goes with
// it. WebDriver BiDi has no way to emulate the dark scheme, so the cases
// that need it open a second browser whose preferences ask for it.
const navegadores = new Map();
const perfis = [];
async function navegador(esquema = "light") {
  if (!navegadores.has(esquema)) {
    const perfil = mkdtempSync(join(tmpdir(), "fila-firefox-"));
    perfis.push(perfil);
    navegadores.set(esquema, puppeteer.launch({
      browser: "firefox", executablePath: FIREFOX, headless: true, userDataDir: perfil,
      protocolTimeout: PRAZO,
      extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": esquema === "dark" ? 0 : 1 },
    }));
  }
  return navegadores.get(esquema);
}
before(() => navegador());
after(async () => {
  for (const n of navegadores.values()) await (await n).close();
  for (const perfil of perfis) rmSync(perfil, { recursive: true, force: true });
});

// The page freshly opened in a tab of its own, and ways to drive and read
// it; every error the page logs fails the case it came in.
class Pagina {
  static async abre(esquema, [largura, altura] = [1280, 1100], endereco = "file://" + PAGINA) {
    const p = await (await navegador(esquema)).newPage();
    p.setDefaultTimeout(PRAZO);
    await p.setViewport({ width: largura, height: altura });
    const erros = [];
    p.on("console", (m) => { if (m.type() === "error") erros.push(m.text()); });
    p.on("pageerror", (e) => erros.push(String(e)));
    await p.goto(endereco);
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

  esperaReserva() { return this.p.waitForFunction("fila.temReserva()"); }

  clica(id) { return this.p.click("#" + id); }

  // A paste of texto into a field, as the clipboard's event brings it.
  // Firefox gives the event a DataTransfer of its own, not the one it is
  // made with, so the text is put in the event's.
  cola(id, texto) {
    return this.js((id, texto) => {
      const campo = document.getElementById(id);
      const ev = new ClipboardEvent("paste", { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
      ev.clipboardData.setData("text/plain", texto);
      campo.focus();
      campo.dispatchEvent(ev);
    }, id, texto);
  }

  // The page's timers held until the test runs them, one at a time.
  relogioFalso() {
    return this.js(() => {
      window.relogio = { fila: new Map(), proximo: 1 };
      window.setTimeout = (f, ms) => { const id = relogio.proximo++; relogio.fila.set(id, [f, ms || 0]); return id; };
      window.clearTimeout = (id) => relogio.fila.delete(id);
      window.tique = () => {
        const [id, [f, ms]] = relogio.fila.entries().next().value;
        relogio.fila.delete(id);
        f();
        return ms;
      };
      window.pendentes = () => [...relogio.fila.values()].map(([, ms]) => ms);
    });
  }

  tique() { return this.js(() => tique()); }

  pendentes() { return this.js(() => pendentes()); }

  // Until the next frame is drawn, after which the tree's box has been
  // scrolled to the move.
  quadro() {
    return this.js(() => new Promise((feito) => requestAnimationFrame(() => requestAnimationFrame(feito))));
  }

  tela(largura, altura) { return this.p.setViewport({ width: largura, height: altura }); }

  // Until the page is laid out as the test means it: the window of the
  // size asked, the fonts loaded, and a frame drawn since, in which the
  // page's own observers of sizes have run.
  async assenta(largura, altura) {
    await this.p.waitForFunction((l, a) => innerWidth === l && innerHeight === a, {}, largura, altura);
    await this.js(() => document.fonts.ready.then(() => true));
    await this.quadro();
  }

  // Entries de to ate - 1, with names of every length, priorities of
  // every width and ties, through the page's own command path.
  enche(ate, de = 0) {
    return this.js((ate, de) => {
      for (let i = de; i < ate; i++) {
        const nome = ("Paciente" + i + "xyzwvutsrqponmlkjih").slice(0, 1 + (i * 7) % 29);
        const prio = i % 5 === 0 ? -2147483648 + i : (i * 37) % 13;
        fila.comando("insere " + prio + " " + nome);
      }
    }, ate, de);
  }
}

// The contrast ratio of two CSS colours, "rgb(r, g, b)".
function contraste(a, b) {
  const luminancia = (cor) => {
    const [r, g, b_] = cor.slice(cor.indexOf("(") + 1, cor.indexOf(")")).split(",").slice(0, 3)
      .map((c) => Number(c) / 255).map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b_;
  };
  const [claro, escuro] = [luminancia(a), luminancia(b)].sort((x, y) => y - x);
  return (claro + 0.05) / (escuro + 0.05);
}

// opcoes: node:test's own, { todo } for a case the page does not pass
// yet, { esquema: "dark" } for the page in the dark scheme, and
// { tela: [width, height] } for the window it opens in.
function caso(nome, corpo, { esquema, tela, ...opcoes } = {}) {
  test(nome, opcoes, async () => {
    const pagina = await Pagina.abre(esquema, tela);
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

// The console's command table, as fila_triagem --comandos prints it: a
// header naming the fields, then a row a command.
const COMANDOS = (() => {
  const r = spawnSync(TRIAGEM, ["--comandos"], { encoding: "utf-8" });
  assert.equal(r.status, 0, r.stderr);
  const [cabecalho, ...linhas] = r.stdout.replace(/\n$/, "").split("\n").map((l) => l.split("\t"));
  return linhas.map((l) => Object.fromEntries(cabecalho.map((campo, i) => [campo, l[i]])));
})();

// The commands a random line is drawn from, with their weights, from the
// console's table: those for which quais holds, each given a weight in
// pesos, alone or in a group of words that share one (one of them drawn
// with sorte), and no other word. Each draws its line as the table says
// it is written: its word, then a word from palavras for each it takes,
// by the table's name of it. In the order of pesos, which the draws of a
// seed depend on.
function sorteiosDoConsole(sorte, pesos, quais, palavras) {
  const comandos = new Map(COMANDOS.filter(quais).map((c) => [c.palavra, c]));
  assert.deepEqual(Object.keys(pesos).join(" ").split(" ").sort(), [...comandos.keys()].sort(),
    "a weight for each command of the console's table, and for no other word");
  const linha = (palavra) => {
    const toma = comandos.get(palavra).argumentos.split(" ").filter((a) => a);
    return () => [palavra, ...toma.map((a) => palavras[a]())].join(" ");
  };
  return Object.entries(pesos).map(([grupo, peso]) => {
    const linhas = grupo.split(" ").map(linha);
    return [peso, linhas.length === 1 ? linhas[0] : () => linhas[Math.floor(sorte() * linhas.length)]()];
  });
}

// Numbers in [0, 1) drawn from a seed, the same on every run.
function sorteador(semente) {
  let s = semente >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

// A session's lines drawn from a seed: mostly insertions, so that the
// queue fills (both default seeds reach 100, and 5 empties it once too),
// on names that repeat (identical entries, ties), with names of
// 29 and 30 bytes, UTF-8, emoji, right-to-left text, control characters,
// the priorities' limits and every kind of refusal. No sai: on the page
// it ends only a script, by design.
function linhasAoAcaso(semente) {
  const sorte = sorteador(semente);
  const um = (lista) => lista[Math.floor(sorte() * lista.length)];
  const validos = ["Ana", "Bo", "Ana Maria", "José", "Zoë 😀", "مريض جديد", "\u202eabc", "O'Brien",
                   "x".repeat(29), "  Ana  "];
  const recusados = ["x".repeat(28) + "é", "y".repeat(30), "A\u0001B", "A\u007fB", "A\u0085B"];
  const nome = () => um(sorte() < 0.9 ? validos : recusados);
  const prioridade = () => sorte() < 0.85 ? String(Math.floor(sorte() * 6))
    : um(["-2147483648", "2147483647", "+0007", "-0", "2147483648", "-2147483649", "5x", "1e3"]);
  // sai comes in none, nor chamadas, which lists a base's calls: the page
  // has no base.
  const sorteios = [
    ...sorteiosDoConsole(sorte, { insere: 55, retira: 6, remove: 5, altera: 10, busca: 5, consulta: 3,
                                  "lista heap arvore tamanho": 8, ajuda: 1, sai: 0, chamadas: 0 },
                         () => true, { prioridade, nome }),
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
      let anterior = { saida: "", erros: "" };
      for (const [k, linha] of linhas.entries()) {
        await pagina.digita(linha);
        const visto = await pagina.js(() => ({
          saida: document.getElementById("saida").textContent,
          erros: document.getElementById("recusa").textContent,
          array: fila.array(),
        }));
        // An empty line prints nothing, and leaves the answer shown as it was.
        const esperada = /^[ \t]*$/.test(linha) ? { ...esperado[k], saida: anterior.saida, erros: anterior.erros }
          : esperado[k];
        assert.deepEqual(visto, esperada, `line ${k + 1} of seed ${semente}: ${JSON.stringify(linha)}`);
        anterior = visto;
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

// Every kind of answer, at 7 and at 100 entries, on a wide, a narrow and a
// projector's screen: each control stays where it was. Each row: the
// answer and what brings it.
const RESPOSTAS = [
  ["nothing printed", (pagina) => pagina.digita("altera 3 P")],
  ["one line", (pagina) => pagina.digita("consulta")],
  ["a refusal", (pagina) => pagina.digita("xyz")],
  ["a long listing", (pagina) => pagina.digita("heap")],
  ["a notice", (pagina) => pagina.digita("sai")],
  ["a script's answers", async (pagina) => {
    await pagina.cola("comando", "heap\nxyz\nlista\nabc");
    await pagina.esperaRoteiro();
  }],
  ["a state's output on Back", (pagina) => pagina.clica("volta")],
  ["Forward", (pagina) => pagina.clica("avanca")],
  ["Play", async (pagina) => {
    await pagina.digita("altera 2147483647 P");
    await pagina.clica("toca");
  }],
  ["a trap", (pagina) => pagina.js(() => { fila.armaFalha(); fila.comando("consulta"); })],
  ["the answer gone", (pagina) => pagina.clica("esvazia")],
];
const posicoes = () => [...document.querySelectorAll("main input, main button")].map((e) => {
  const r = e.getBoundingClientRect();
  return [e.id || e.dataset.verbo, r.left, r.top, r.width, r.height];
});
for (const [largura, altura] of [[1280, 960], [375, 812], [1920, 1080]]) {
  for (const n of [7, 100]) {
    caso(`the controls stay where they are with every answer: ${largura}x${altura}, ${n} entries`, async (pagina) => {
      await pagina.tela(largura, altura);
      await pagina.js(() => { document.getElementById("velocidade").value = 1; });
      await pagina.enche(n);
      await pagina.assenta(largura, altura);
      await pagina.js(() => scrollTo(0, 0));
      const antes = await pagina.js(posicoes);
      const movidos = [];
      for (const [nome, faz] of RESPOSTAS) {
        await pagina.esperaReserva();
        await faz(pagina);
        // Read once the answer is laid out: a frame drawn since it came.
        await pagina.quadro();
        await pagina.js(() => scrollTo(0, 0));
        const depois = await pagina.js(posicoes);
        movidos.push(...antes.filter((a, k) => a.slice(1).some((x, j) => Math.abs(x - depois[k][j + 1]) > 0.5))
          .map((a) => [nome, a[0]]));
      }
      assert.deepEqual(movidos, []);
    });
  }
}

// Play and Pause mean the whole script, in a change and in the gap
// between two; Stop discards the rest; the rest can run at once. Each row:
// what is done after the paste (a tick of the page's held clock, or a
// button), the queue after, the answer's notice, and whether the script
// still runs and what Play and Pause reads after.
const ROTEIRO = "insere 1 A\ninsere 2 B\ninsere 3 C\nconsulta\ninsere 4 D\ninsere 0 E";
const TODO_O_ROTEIRO = [[4, "D"], [3, "C"], [2, "B"], [1, "A"], [0, "E"]];
const DURANTE_UM_ROTEIRO = [
  ["Pause during a change holds the script",
    ["toca"], [[2, "B"], [1, "A"]], "Running the script: 4 lines left.", ["1", "Play"]],
  ["Pause in the gap after a change holds the script",
    ["tique", "toca"], [[2, "B"], [1, "A"]], "Running the script: 4 lines left.", ["1", "Play"]],
  ["Play after Pause goes on with the next line",
    ["toca", "toca", "tique", "tique"], [[3, "C"], [1, "A"], [2, "B"]],
    "Running the script: 3 lines left.", ["1", "Pause"]],
  ["Stop discards the lines left",
    ["tique", "para"], [[2, "B"], [1, "A"]], "Stopped: the 4 lines left in the script were not run.", ["", "Play"]],
  ["Stop while paused",
    ["toca", "para"], [[2, "B"], [1, "A"]], "Stopped: the 4 lines left in the script were not run.", ["", "Play"]],
  ["the rest at once", ["resto"], TODO_O_ROTEIRO, "", ["", "Play"]],
  ["the rest at once while paused", ["toca", "resto"], TODO_O_ROTEIRO, "", ["", "Play"]],
];
const rodando = (pagina) => pagina.js(() => [document.body.dataset.roteiro,
                                              document.getElementById("toca").textContent]);
for (const [nome, passos, array, aviso, depois] of DURANTE_UM_ROTEIRO) {
  caso(`during a script: ${nome}`, async (pagina) => {
    await pagina.relogioFalso();
    await pagina.cola("comando", ROTEIRO);
    // B's rise plays: Pause, and it stays so in the gap after it.
    assert.deepEqual(await rodando(pagina), ["1", "Pause"]);
    for (const passo of passos) {
      if (passo === "tique") {
        await pagina.tique();
        assert.deepEqual(await rodando(pagina), ["1", "Pause"]);
      } else {
        await pagina.clica(passo);
      }
    }
    assert.deepEqual(await pagina.array(), array);
    assert.equal(await pagina.texto("aviso"), aviso);
    assert.deepEqual(await rodando(pagina), depois);
    if (aviso.startsWith("Stopped")) {
      assert.match(await pagina.texto("anuncio"), /Stopped/);
      // The change that was playing is shown at its end.
      assert.equal(await pagina.texto("onde"), "move 1 of 1");
    }
    if (depois[0] === "1" && depois[1] === "Play") assert.deepEqual(await pagina.pendentes(), []);
  });
}

caso("during a script, a new speed holds for the move that waits", async (pagina) => {
  await pagina.relogioFalso();
  await pagina.js(() => { document.getElementById("velocidade").value = 1; });
  await pagina.cola("comando", ROTEIRO);
  assert.deepEqual(await pagina.pendentes(), [1000]);
  await pagina.js(() => {
    const v = document.getElementById("velocidade");
    v.value = 10;
    v.dispatchEvent(new Event("input"));
  });
  assert.deepEqual(await pagina.pendentes(), [100]);
  assert.equal(await pagina.js(() => document.getElementById("velocidade").getAttribute("aria-valuetext")),
    "0.1 seconds a move");
});

caso("every line of a script has its answer shown, once it has run", async (pagina) => {
  await pagina.js(() => { document.getElementById("velocidade").value = 10; });
  await pagina.cola("comando", "insere 5 A\nxyz\nlista\ninsere 3 B\nconsulta");
  await pagina.esperaRoteiro();
  assert.equal(await pagina.texto("saida"), "0) Prio: 5 \tNome: A\nPrio: 5 \tNome: A\n");
  assert.equal(await pagina.texto("recusa"), "fila_triagem: line 2: unknown command 'xyz'; ajuda lists them\n");
});

// While a script plays: its answers so far, each added as it comes. Each
// row: the script, the ticks of the held clock, the output and the
// refusals shown.
const recusa = (n, c) => `fila_triagem: line ${n}: unknown command '${c}'; ajuda lists them\n`;
const RESPOSTAS_DO_ROTEIRO = [
  ["an output alone, at the last line's move", "insere 1 A\nconsulta\ninsere 2 B", 0, "Prio: 1 \tNome: A\n", ""],
  ["refusals from two parts of the script", "xyz\ninsere 1 A\ninsere 2 B\nabc\ninsere 3 C", 2,
    "", recusa(1, "xyz") + recusa(4, "abc")],
  ["outputs from two parts of the script", "insere 1 A\nconsulta\ninsere 2 B\nconsulta\ninsere 3 C", 2,
    "Prio: 1 \tNome: A\nPrio: 2 \tNome: B\n", ""],
];
for (const [nome, roteiro, tiques, saida, erros] of RESPOSTAS_DO_ROTEIRO) {
  caso(`while a script plays, its answers so far: ${nome}`, async (pagina) => {
    await pagina.relogioFalso();
    await pagina.cola("comando", roteiro);
    for (let i = 0; i < tiques; i++) await pagina.tique();
    assert.deepEqual([await pagina.texto("saida"), await pagina.texto("recusa")], [saida, erros]);
    assert.equal(await pagina.js(() => document.getElementById("resposta").hidden), false);
  });
}

caso("Back and Forward across a history of 7 MB, without a trap", async (pagina) => {
  // 7,000 altera lines of 1,000 spaces each.
  await pagina.js(() => {
    fila.comando("insere 1 Ana");
    const espacos = " ".repeat(1000);
    for (let i = 0; i < 7000; i++) fila.comando("altera" + espacos + (i % 2 ? 1 : 2) + " Ana");
  });
  assert.equal(await pagina.texto("estado"), "state 7001 of 7001");
  for (const [botao, estado, prio] of [["volta", "state 7000 of 7001", 2], ["volta", "state 6999 of 7001", 1],
                                       ["avanca", "state 7000 of 7001", 2]]) {
    await pagina.clica(botao);
    assert.deepEqual([await pagina.texto("estado"), await pagina.array()], [estado, [[prio, "Ana"]]]);
  }
  await pagina.digita("tamanho");
  assert.equal(await pagina.texto("saida"), "1 of 100\n");
  assert.equal(await pagina.js(() => document.body.dataset.recuperacoes ?? null), null);
  assert.equal(await pagina.texto("recusa"), "");
  // Back from the last state, one at a time, costs no line more than the
  // states kept apart.
  const [maior, aparte] = await pagina.js(() => {
    let maior = 0;
    const p = fila.pagina;
    const r = p.reconstroi.bind(p);
    p.reconstroi = (i) => { const n = r(i); maior = Math.max(maior, n); return n; };
    for (let i = 0; i < 200; i++) document.getElementById("volta").click();
    return [maior, ESTADOS_POR_PONTO];
  });
  assert.ok(maior <= aparte, `${maior} lines replayed`);
});

// Lines around the console's limit: each row, the line and whether the
// page refuses it as longer than the limit, as the console does.
const LIMITE = 1024;
const LINHAS_LONGAS = [
  ["8 MiB", "insere 5 " + "A".repeat(8 << 20), true],
  ["the limit", "x".repeat(LIMITE), false],
  ["the limit and a CR", "x".repeat(LIMITE) + "\r", false],
  ["one past the limit", "x".repeat(LIMITE + 1), true],
  ["a CR past the limit, then a byte", "x".repeat(LIMITE) + "\rx", true],
  ["two past the limit", "x".repeat(LIMITE + 2), true],
  ["two past the limit and a CR", "x".repeat(LIMITE + 1) + "\r", true],
];
caso("long lines refused as the console refuses them", async (pagina) => {
  for (const [nome, linha, longa] of LINHAS_LONGAS) {
    await pagina.js((linha) => fila.comando(linha), linha);
    const recusa = await pagina.texto("recusa");
    assert.equal(recusa.endsWith(": line longer than 1024 bytes\n"), longa, `${nome}: ${recusa.slice(0, 80)}`);
  }
  assert.equal(await pagina.js(() => document.body.dataset.recuperacoes ?? null), null);
  await pagina.digita("xyz");
  assert.equal(await pagina.texto("recusa"), recusa(LINHAS_LONGAS.length + 1, "xyz"));
});

// A right-to-left name and one that starts with U+202E, in every place a
// name is shown: each is in an isolate of its own.
for (const nome of ["مريض جديد جدا", "\u202eAna"]) {
  caso(`names isolated wherever they are shown: ${JSON.stringify(nome)}`, async (pagina) => {
    await pagina.digita("insere 6 Bo", `insere 2 ${nome}`, "altera 7 " + nome);
    const lugares = await pagina.js((nome) => {
      const isolado = (e) => [...e.querySelectorAll("bdi")].some((b) => b.textContent === nome);
      return {
        porque: isolado(document.getElementById("porque")),
        descricao: isolado(document.getElementById("arvore-descricao")),
        celula: isolado(document.getElementById("array")),
        no: [...document.querySelectorAll("#arvore g.no")].filter((g) => g.dataset.nome === nome)
          .every((g) => [nome, [...nome].slice(0, 11).join("") + "…"]
            .includes(g.querySelector("text.nome").textContent) &&
            [...g.querySelector("text.nome").children].every((l) => l.tagName === "tspan" && l.children.length === 0)),
        titulo: [...document.querySelectorAll("#arvore title")]
          .some((t) => t.textContent.endsWith("\u2068" + nome + "\u2069")),
      };
    }, nome);
    assert.deepEqual(lugares, { porque: true, descricao: true, celula: true, no: true, titulo: true });
    const temBdi = (lugar, igual) => pagina.js((lugar, nome, igual) => [...document.getElementById(lugar)
      .querySelectorAll("bdi")].some((b) => (igual ? b.textContent === nome : b.textContent.includes(nome))),
    lugar, nome, igual);
    for (const [linha, lugar] of [["heap", "saida"], ["lista", "saida"], ["remove X" + nome, "recusa"]]) {
      await pagina.digita(linha);
      assert.ok(await temBdi(lugar, false), `${linha}: ${await pagina.texto(lugar)}`);
    }
    for (const lugar of ["ordem", "arvore-texto"]) assert.ok(await temBdi(lugar, true), lugar);
    assert.equal(await pagina.js(() => getComputedStyle(document.querySelector("#ordem bdi")).unicodeBidi), "isolate");
  });
}

caso("the tree of 31 entries whole on a 1920x1080 projector", async (pagina) => {
  await pagina.tela(1920, 1080);
  await pagina.js(() => {
    const nomes = ["Tuvek", "Rasomi", "Dolvet", "Oprun", "Welmur", "Yaz", "Ilse", "Bruno", "Caio", "Dora"];
    for (let i = 0; i < 31; i++) fila.comando("insere " + (i * 7) % 23 + " " + nomes[i % 10] + (i >= 10 ? i : ""));
  });
  await pagina.quadro();
  const caixa = await pagina.js(() => {
    const c = document.getElementById("caixa-arvore");
    return [c.scrollWidth - c.clientWidth, c.scrollHeight - c.clientHeight];
  });
  assert.deepEqual(caixa, [0, 0]);
  assert.equal(await pagina.js(() => document.getElementById("visao").getBoundingClientRect().width), 0);
  // On a smaller screen the same tree no longer fits: the overview comes.
  await pagina.tela(1024, 768);
  await pagina.p.waitForFunction(() => document.getElementById("visao").getBoundingClientRect().width > 0);
});

// Without its hue the moving node and its cell are told apart: a fill of
// another lightness and a thicker outline, in both schemes.
const FUNDOS = new Map();
for (const esquema of ["light", "dark"]) {
  caso(`the moving node told apart in grayscale, ${esquema} scheme`, async (pagina) => {
    FUNDOS.set(esquema, await pagina.js(() => getComputedStyle(document.body).backgroundColor));
    // The preference asked for is the one the page follows.
    assert.equal(FUNDOS.size === 2 && FUNDOS.get("light") === FUNDOS.get("dark"), false,
      "the dark scheme is not followed");
    await pagina.digita("insere 1 A", "insere 2 B", "insere 3 C");
    const [fill, fillOutro, traco, tracoOutro, celula, celulaOutra, sombra, sombraOutra] = await pagina.js(() => {
      const s = (e, p) => getComputedStyle(e)[p];
      const mov = document.querySelector("#arvore g.no.movendo rect");
      const outro = document.querySelector("#arvore g.no:not(.movendo) rect");
      const cel = document.querySelector("#array li.movendo");
      const cel2 = document.querySelector("#array li:not(.movendo):not(.vazia)");
      return [s(mov, "fill"), s(outro, "fill"), parseFloat(s(mov, "strokeWidth")), parseFloat(s(outro, "strokeWidth")),
              s(cel, "backgroundColor"), s(cel2, "backgroundColor"), s(cel, "boxShadow"), s(cel2, "boxShadow")];
    });
    assert.ok(contraste(fill, fillOutro) >= 1.5, `${fill} against ${fillOutro}`);
    assert.ok(traco >= 2 * tracoOutro, `${traco} against ${tracoOutro}`);
    assert.ok(contraste(celula, celulaOutra) >= 1.5, `${celula} against ${celulaOutra}`);
    assert.match(sombra, /inset/);
    assert.equal(sombraOutra, "none");
  }, { esquema });
}

caso("the command's description is short after heap at 100 entries", async (pagina) => {
  await pagina.enche(100);
  await pagina.digita("heap");
  const descricao = await pagina.js(() => document.getElementById("comando").getAttribute("aria-describedby")
    .split(" ").map((i) => document.getElementById(i).textContent).join(" "));
  assert.ok(descricao.length < 200, descricao);
  assert.ok(descricao.startsWith("100 lines of output, the first: 0) Prio: "), descricao);
  // A refusal that quotes a word of a thousand bytes.
  await pagina.js(() => fila.comando("y".repeat(1000)));
  assert.ok((await pagina.texto("recusa")).length > 1000);
  assert.ok((await pagina.texto("resumo")).length < 200);
});

// The policy allows no eval and no inline script but the page's own two,
// by their hashes; Firefox runs them under it, and refuses any other.
caso("the content security policy, without eval or bare inline script", async (pagina) => {
  const html = readFileSync(PAGINA, "utf-8");
  const politica = html.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1];
  const scriptSrc = politica.split(";").find((p) => p.trim().startsWith("script-src")).trim().split(/\s+/).slice(1);
  assert.ok(!scriptSrc.includes("'unsafe-eval'") && !scriptSrc.includes("'unsafe-inline'"), politica);
  assert.ok(scriptSrc.includes("'wasm-unsafe-eval'"), politica);
  const scripts = [...html.matchAll(/<script>(.*?)<\/script>/gs)].map((m) => m[1]);
  assert.equal(scripts.length, 2);
  const hashes = scripts.map((s) => `'sha256-${createHash("sha256").update(s).digest("base64")}'`);
  assert.deepEqual(scriptSrc.filter((h) => h.startsWith("'sha256-")).sort(), hashes.sort());
  const recusados = await pagina.js(() => new Promise((feito) => {
    const vistos = [];
    document.addEventListener("securitypolicyviolation", (ev) => {
      vistos.push(ev.effectiveDirective);
      if (vistos.length === 2) feito(vistos.sort());
    });
    const s = document.createElement("script");
    s.textContent = "window.correu = true";
    document.body.append(s);
    try { window.setTimeout("window.correu = true", 0); } catch { vistos.push("script-src"); }
  }));
  assert.equal(await pagina.js(() => window.correu ?? false), false);
  assert.deepEqual(recusados.map((d) => d.replace(/-elem$/, "")), ["script-src", "script-src"]);
  // Firefox logs each refusal as an error: these two are the case's own.
  assert.deepEqual(pagina.erros.map((e) => /blocked an? (inline script|JavaScript eval)/.exec(e)?.[1]).sort(),
    ["JavaScript eval", "inline script"]);
  pagina.erros.length = 0;
});

// The module's source and its reports' codes, as the project has them.
const FONTE = readFileSync(new URL("../src/FilaPrioridadeHeap.cpp", import.meta.url), "utf-8").split("\n");
const TIPO = Object.fromEntries([...readFileSync(new URL("../src/passos.h", import.meta.url), "utf-8")
  .matchAll(/\bX\((\w+), (\d+)\)/g)].map(([, nome, valor]) => [Number(valor), nome]));

// Changes on few names and priorities, so that ties and identical entries
// come often, with blanks the console allows before and between words.
function mudancasAoAcaso(semente, quantas) {
  const sorte = sorteador(semente);
  const um = (lista) => lista[Math.floor(sorte() * lista.length)];
  const nome = () => um(["Ana", "Bia", "Caio", "Duda", "Eva", "Fabio"]);
  const prioridade = () => Math.floor(sorte() * 6);
  const sorteios = sorteiosDoConsole(sorte, { insere: 50, retira: 15, altera: 20, remove: 15 }, (c) => c.muda === "1",
                                     { prioridade, nome });
  const total = sorteios.reduce((n, [peso]) => n + peso, 0);
  return Array.from({ length: quantas }, () => {
    let r = sorte() * total;
    const linha = sorteios.find(([peso]) => (r -= peso) < 0)[1]();
    return um(["", "", " ", "\t "]) + linha.split(" ").join(um([" ", " ", "\t"]));
  });
}

// The reports of each state a change is shown in, Step by Step: a rise or
// a sink begins a state, and a choice between two children is told with
// the comparison after it.
function estadosDosRelatos(relatos) {
  const estados = [[]];
  let pendentes = [];
  for (const r of relatos) {
    if (TIPO[r[0]] === "escolhe_filho") {
      pendentes.push(r);
      continue;
    }
    if (TIPO[r[0]] === "sobe" || TIPO[r[0]] === "desce") estados.push([]);
    estados.at(-1).push(...pendentes, r);
    pendentes = [];
  }
  return estados;
}

// The lit lines of the source, [number, text, the values beside it], and
// how many lines not lit carry values or the step's mark.
function acesas() {
  const caixa = document.getElementById("fonte-codigo");
  return [[...caixa.querySelectorAll(".linha-fonte.acesa")].map((e) => [Number(e.dataset.linha),
    e.querySelector("code").textContent, [...e.querySelectorAll(".valores span")].map((s) => s.textContent)]),
  caixa.querySelectorAll(".linha-fonte:not(.acesa) .valores span, .linha-fonte:not(.acesa)[aria-current]").length];
}

caso("the source pane lights, at each step, the module's line of each report", async (pagina) => {
  const vistos = new Set();
  for (const semente of [30, 31]) {
    await pagina.p.evaluate("window.acesas = " + acesas);
    const feitos = await pagina.js((linhas) => {
      const p = fila.pagina, feitos = [];
      for (const linha of linhas) {
        p.comando(linha);
        const estados = [];
        for (let e = 0; e < Math.max(1, p.quadros.length); e++) {
          if (e > 0) document.getElementById("proximo").click();
          estados.push(acesas());
        }
        feitos.push([linha, fila.relatos(), p.quadros.length > 1 || p.palavras.length > 0, estados]);
      }
      return feitos;
    }, mudancasAoAcaso(semente, 200));
    for (const [linha, relatos, mudou, estados] of feitos) {
      for (const [tipo, , , , , numero] of relatos) {
        const texto = FONTE[numero - 1];
        // A start is made where its move begins; every other report, on
        // the comparison it tells of.
        assert.ok(TIPO[tipo].startsWith("inicio_") ? texto.includes(`passo_${TIPO[tipo]}`) : texto.includes("COMPARA("),
          `${linha}: report ${TIPO[tipo]} at line ${numero}: ${texto}`);
        vistos.add(TIPO[tipo]);
      }
      if (!relatos.length || !mudou) {
        assert.deepEqual(estados, [[[], 0]], linha);
        continue;
      }
      const esperados = estadosDosRelatos(relatos);
      assert.equal(estados.length, esperados.length, linha);
      for (const [k, [luzes, sobras]] of estados.entries()) {
        const porLinha = new Map();
        for (const [, a, b, prioA, prioB, numero] of esperados[k])
          porLinha.set(numero, (porLinha.get(numero) || []).concat([[a, b, prioA, prioB]]));
        assert.equal(sobras, 0, linha);
        assert.deepEqual(luzes.map(([n]) => n).sort((x, y) => x - y), [...porLinha.keys()].sort((x, y) => x - y),
          `${linha}, state ${k}`);
        for (const [n, texto, valores] of luzes) {
          assert.equal(texto, FONTE[n - 1]);
          // Each report's positions and priorities, in its order.
          assert.deepEqual(valores.map((v) => v.match(/-?\d+/g).map(Number)),
            porLinha.get(n).map(([a, b, prioA, prioB]) => (a === b ? [a, prioA] : [a, b, prioA, prioB])),
            `${linha}, state ${k}, line ${n}`);
        }
      }
    }
  }
  assert.deepEqual([...vistos].sort(), Object.values(TIPO).sort());
});

// On a phone the source is folded under the tree; opened down a long walk,
// its box shows the lit lines, whether they were below the box's view or,
// with the box scrolled to its end while folded, above it.
caso("the source opened on a phone shows the lit lines in its box", async (pagina) => {
  await pagina.enche(60);
  for (const rolagem of ["start", "end"]) {
    await pagina.js((rolagem) => {
      document.getElementById("fonte").open = false;
      const c = document.getElementById("fonte-codigo");
      c.scrollTop = rolagem === "end" ? c.scrollHeight : 0;
    }, rolagem);
    // Scrolled to its end, the box has the first move of the walk lit above.
    await pagina.digita("retira");
    if (rolagem === "start") {
      await pagina.clica("proximo");
      await pagina.clica("proximo");
    }
    await pagina.quadro();
    await pagina.p.click("#fonte summary");
    await pagina.quadro();
    const [luzes, fora] = await pagina.js(() => {
      const caixa = document.getElementById("fonte-codigo"), c = caixa.getBoundingClientRect();
      const luzes = [...caixa.querySelectorAll(".linha-fonte.acesa")];
      return [luzes.length, luzes.filter((e) => {
        const r = e.getBoundingClientRect();
        return r.top < c.top - 1 || r.bottom > c.bottom + 1;
      }).map((e) => e.dataset.linha)];
    });
    assert.ok(luzes > 0, rolagem);
    assert.deepEqual(fora, [], rolagem);
  }
}, { tela: [375, 812] });

// Every state's array and answer, read by going to each, and the state
// that was shown, which the page shows again after.
function estadosDe(pagina) {
  return pagina.js(() => {
    const p = fila.pagina, atual = p.atual, vistos = [];
    const t = (id) => document.getElementById(id).textContent;
    for (let i = 0; i <= p.historia.length; i++) {
      p.vai(i);
      vistos.push([fila.array(), t("saida"), t("recusa")]);
    }
    p.vai(atual);
    return [atual, vistos];
  });
}

// The script the Save button gives, as the Blob it downloads.
async function salvo(pagina) {
  await pagina.js(() => {
    window.salvos = [];
    const cria = URL.createObjectURL;
    URL.createObjectURL = (b) => { salvos.push(b); return cria(b); };
  });
  await pagina.clica("salva");
  return Buffer.from(await pagina.js(async () => [...new Uint8Array(await salvos.at(-1).arrayBuffer())]));
}

// A random session saved is a script that fila_triagem runs to the
// outputs and refusals the page gave each line, with the status they
// imply; its link, opened in a tab of its own, gives the same states.
for (const semente of [4, 7]) {
  caso(`a random session saved runs in fila_triagem as on the page, and its link opens it (seed ${semente})`,
    async (pagina) => {
      const sorte = sorteador(semente);
      const linhas = [...linhasAoAcaso(semente).slice(0, 120), "insere 1 " + "z".repeat(1100)];
      let saida = "", erros = "";
      for (const linha of linhas) {
        // Back and Forward on the way change no line's answer.
        if (sorte() < 0.1) {
          await pagina.clica("volta");
          await pagina.clica("avanca");
        }
        const [s, e] = await pagina.js((linha) => {
          fila.comando(linha);
          return [document.getElementById("saida").textContent, document.getElementById("recusa").textContent];
        }, linha);
        saida += s;
        erros += e;
      }
      await pagina.clica("volta");
      const roteiro = await salvo(pagina);
      const pasta = mkdtempSync(join(tmpdir(), "fila-roteiro-"));
      try {
        const caminho = join(pasta, "roteiro.txt");
        writeFileSync(caminho, roteiro);
        const r = spawnSync(TRIAGEM, [caminho], { encoding: "utf-8" });
        assert.match(erros, /line longer than 1024 bytes/);
        assert.deepEqual([r.stdout, r.stderr, r.status], [saida, erros, erros ? 1 : 0]);
      } finally {
        rmSync(pasta, { recursive: true, force: true });
      }
      const estados = await estadosDe(pagina);
      await pagina.clica("endereco");
      const endereco = await pagina.js(() => location.href);
      assert.ok(endereco.startsWith("file://" + PAGINA + "#"), endereco);
      const aberta = await Pagina.abre(undefined, undefined, endereco);
      try {
        await aberta.esperaRoteiro();
        assert.deepEqual(await estadosDe(aberta), estados);
        assert.deepEqual(await salvo(aberta), roteiro);
      } finally {
        await aberta.p.close();
      }
      assert.deepEqual(aberta.erros, []);
    });
}

// Practice, answered with the pointer and the "It stays" button: at each
// move of random changes with ties, another node, and "It stays" while the
// entry still moves, are refused; the node the module's next report moves
// the entry to is accepted; at the last move, "It stays" or a click on the
// entry's own node is.
caso("practice accepts the module's move and refuses another", async (pagina) => {
  const sorte = sorteador(9);
  const um = (lista) => lista[Math.floor(sorte() * lista.length)];
  await pagina.js((linhas) => { for (const l of linhas) fila.comando(l); },
    Array.from({ length: 12 }, () => `insere ${Math.floor(sorte() * 7)} ${um("ABCDE")}`));
  await pagina.clica("pratica");
  const le = () => pagina.js(() => [document.getElementById("pergunta-texto").textContent,
                                    document.getElementById("porque").textContent, fila.pagina.lance]);
  // A click elsewhere first: two clicks on one node would be a double
  // click, whose second answers nothing.
  const no = async (k) => {
    await pagina.p.click("h1");
    await pagina.p.click(`#arvore g.no[data-posicao="${k}"]`);
  };
  let certas = 0, dadas = 0, perguntadas = 0;
  for (const linha of mudancasAoAcaso(12, 30)) {
    await pagina.js((linha) => fila.comando(linha), linha);
    const relatos = await pagina.js(() => fila.relatosDoModulo());
    const destinos = relatos.filter(([t]) => TIPO[t] === "sobe" || TIPO[t] === "desce").map((r) => r[2]);
    if (!destinos.length) {
      assert.match((await le())[0], /^No question now/, linha);
      continue;
    }
    perguntadas++;
    const caminho = [relatos[0][1], ...destinos];
    const nos = await pagina.js(() => document.querySelectorAll("#arvore g.no").length);
    for (const [k, aqui] of caminho.entries()) {
      const ultimo = k === caminho.length - 1;
      const certo = ultimo ? aqui : caminho[k + 1];
      const pergunta = `Where does [${aqui}] go next?`;
      assert.equal((await le())[0], pergunta, `${linha}, move ${k}`);
      const outros = [...Array(nos).keys()].filter((x) => x !== certo);
      const errado = um(outros);
      await no(errado);
      const [depois, porque, passo] = await le();
      assert.deepEqual([depois, passo], [pergunta, k], `${linha}: [${errado}] taken at move ${k}`);
      // The first wrong answer says what to compare; the next, the
      // comparison that decides.
      assert.ok(porque.startsWith((errado === aqui ? "It does not stay. " : `Not [${errado}]. `) + "Try again: "),
        porque);
      dadas++;
      if (!ultimo) {
        await pagina.clica("pratica-fica");
        const [, decide, passo_] = await le();
        assert.equal(passo_, k);
        assert.match(decide, new RegExp(`^It does not stay\\. It (rises past its parent|sinks below (the larger|its ` +
          `only) child) \\[${certo}\\] `), decide);
        dadas++;
      }
      if (ultimo && sorte() < 0.5) await pagina.clica("pratica-fica");
      else await no(certo);
      dadas++;
      certas++;
    }
    const [pergunta, porque, passo] = await le();
    assert.match(pergunta, /^No question now/);
    assert.ok(porque.startsWith("Right: it stays. "), porque);
    assert.equal(passo, caminho.length - 1);
  }
  assert.ok(perguntadas > 5, `${perguntadas} changes asked about`);
  assert.equal(await pagina.texto("pratica-placar"), `${certas} right of ${dadas} answers`);
});

// A class's hands: the second click of a double click lands where the
// first did, on the same button or, where the first disabled it, on
// nothing; the page does not scroll under the pointer. Each row: the
// case, the screen, what is done first, the element put at the top of the
// window (with an offset), and the button clicked twice.
const umaPratica = async (pagina) => {
  await pagina.js(() => {
    for (let p = 1; p < 8; p++) fila.comando(`insere ${p} P${p}`);
    document.getElementById("pratica").click();
    fila.comando("insere 9 Z");
  });
};
const responde = (pagina, k) => pagina.js((k) => {
  document.getElementById("pratica-no").value = k;
  document.getElementById("pratica-responde").click();
}, k);
const proximoCerto = (pagina) => pagina.js(() => {
  const p = fila.pagina, k = p.lance;
  return k === p.quadros.length - 1 ? p.quadros[k].movendo : p.quadros[k + 1].movendo;
});
const umRoteiroSeguro = async (pagina) => {
  await pagina.relogioFalso();
  await pagina.cola("comando", Array.from({ length: 6 }, (_, i) => `insere ${i} R${i}`).join("\n"));
};
const CLIQUES_DUPLOS = [
  ["Skip with the tree in view", [1280, 800], async (pagina) => {
    await pagina.enche(15);
    await pagina.js(() => fila.comando("insere 99 Z"));
  }, "#lances", 0, "#pula", "toca"],
  ["Stop during a script", [1280, 800], umRoteiroSeguro, "#lances", 0, "#para", "toca"],
  ["Stop on a phone", [375, 812], umRoteiroSeguro, "#lances", 0, "#para", "toca"],
  ["the last It stays", [1280, 800], async (pagina) => {
    await umaPratica(pagina);
    while (await pagina.js(() => fila.pagina.lance < fila.pagina.quadros.length - 1))
      await responde(pagina, await proximoCerto(pagina));
  }, "#lances", 0, "#pratica-fica", "toca"],
  ["a refused altera after a long listing, on a phone", [375, 812], async (pagina) => {
    await pagina.enche(100);
    await pagina.js(() => { fila.comando("heap"); document.getElementById("prioridade").value = "x"; });
  }, "#curta", -300, "#curta [data-verbo=altera]", null],
  ["Save as a script after a long listing scrolled, on a phone", [375, 812], async (pagina) => {
    await pagina.enche(100);
    await pagina.js(() => { fila.comando("heap"); document.getElementById("resposta").scrollTop = 500; });
  }, "#curta", -300, "#salva", null],
];
for (const [nome, [largura, altura], prepara, topo, desvio, botao] of CLIQUES_DUPLOS) {
  caso(`a double click lands where the first click did: ${nome}`, async (pagina) => {
    await prepara(pagina);
    await pagina.assenta(largura, altura);
    await pagina.js((topo, desvio) => {
      scrollTo(0, scrollY + document.querySelector(topo).getBoundingClientRect().top + desvio);
    }, topo, desvio);
    await pagina.anotaCliques();
    await pagina.js(() => document.addEventListener("click", (ev) => {
      if (ev.target.type === "file") ev.preventDefault();
    }, true));
    const antes = await pagina.js(() => scrollY);
    const [x, y] = await pagina.centro(botao);
    await pagina.p.mouse.click(x, y, { count: 2 });
    const id = await pagina.js((b) => document.querySelector(b).id || document.querySelector(b).dataset.verbo, botao);
    const cliques = await pagina.clicados();
    assert.ok(cliques.length >= 1 && cliques.every((c) => c === id), `the clicks reached ${cliques}`);
    assert.equal(await pagina.js(() => scrollY), antes);
  }, { tela: [largura, altura] });
}

// Enter on a button that it disables: the keyboard goes on from the
// nearest button of its row that is on, and the page stays where it was.
for (const [nome, [largura, altura], prepara, topo, desvio, botao, foco] of CLIQUES_DUPLOS.filter((c) => c[6])) {
  caso(`the focus stays in the row of a button it disables: ${nome}`, async (pagina) => {
    await prepara(pagina);
    await pagina.assenta(largura, altura);
    await pagina.js((topo, desvio) => {
      scrollTo(0, scrollY + document.querySelector(topo).getBoundingClientRect().top + desvio);
    }, topo, desvio);
    const antes = await pagina.js(() => scrollY);
    await pagina.js((b) => document.querySelector(b).focus({ preventScroll: true }), botao);
    await pagina.p.keyboard.press("Enter");
    assert.deepEqual(await pagina.js(() => [document.activeElement.id, scrollY]), [foco, antes]);
  }, { tela: [largura, altura] });
}

// In practice, answers to changes on names of every length: no control
// moves, on a laptop and on a phone.
for (const [largura, altura] of [[1280, 960], [375, 812]]) {
  caso(`practice's controls stay where they are with every answer: ${largura}x${altura}`, async (pagina) => {
    const nomes = ["A", "Bo", "Gabriela 16", "Maria Aparecida Souza", "x".repeat(29)];
    await pagina.js((nomes) => {
      for (let i = 0; i < 12; i++) fila.comando(`insere ${i} ${nomes[i % nomes.length]}`);
      document.getElementById("pratica").click();
    }, nomes);
    await pagina.assenta(largura, altura);
    await pagina.js(() => scrollTo(0, 0));
    const antes = await pagina.js(posicoes);
    const movidos = [];
    for (const linha of [`insere 20 ${nomes[2]}`, "retira", `altera 0 ${nomes[3]}`, "insere 30 A"]) {
      await pagina.js((linha) => fila.comando(linha), linha);
      while (!(await pagina.texto("pergunta-texto")).startsWith("No question now")) {
        const certo = await proximoCerto(pagina);
        for (const k of [certo === 0 ? 1 : 0, certo]) {
          await responde(pagina, k);
          await pagina.js(() => scrollTo(0, 0));
          const depois = await pagina.js(posicoes);
          movidos.push(...antes.filter((a, i) => a.slice(1).some((x, j) => Math.abs(x - depois[i][j + 1]) > 0.5))
            .map((a) => [linha, a[0]]));
        }
      }
    }
    assert.deepEqual(movidos, []);
  }, { tela: [largura, altura] });
}

caso("a double click on Answer answers once", async (pagina) => {
  await umaPratica(pagina);
  await pagina.p.select("#pratica-no", "3");
  const [x, y] = await pagina.centro("#pratica-responde");
  await pagina.p.mouse.click(x, y, { count: 2 });
  assert.deepEqual([await pagina.texto("pratica-placar"), await pagina.texto("pergunta-texto")],
    ["1 right of 1 answer", "Where does [3] go next?"]);
});

caso("an Enter after a paste does nothing but count its line", async (pagina) => {
  await pagina.relogioFalso();
  await pagina.cola("comando", "insere 1 A\ninsere 2 B\nxyz\ninsere 3 C");
  await pagina.digita("");
  assert.deepEqual(await rodando(pagina), ["1", "Pause"]);
  while ((await pagina.pendentes()).length) await pagina.tique();
  await pagina.esperaRoteiro();
  assert.deepEqual([await pagina.texto("recusa"), await pagina.texto("aviso")],
    [recusa(3, "xyz"), ""]);
  await pagina.digita("foo");
  assert.equal(await pagina.texto("recusa"), recusa(6, "foo"));
});

// A one-line paste past the console's limit runs as the page runs a
// pasted script: refused, numbered, and the field left empty, one of 100
// MiB too; one the console takes is left to the field.
for (const [id, tamanho] of [["comando", 100 << 20], ["nome", 100 << 20], ["comando", 1100]]) {
  caso(`a one-line paste too long for the console, ${tamanho} bytes in ${id}`, async (pagina) => {
    const cancelada = await pagina.js((id, tamanho) => {
      const campo = document.getElementById(id);
      const ev = new ClipboardEvent("paste", { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
      ev.clipboardData.setData("text/plain", "insere 1 " + "x".repeat(tamanho));
      campo.focus();
      return !campo.dispatchEvent(ev);
    }, id, tamanho);
    await pagina.esperaRoteiro();
    assert.equal(cancelada, true);
    assert.equal(await pagina.js((id) => document.getElementById(id).value, id), "");
    assert.match(await pagina.texto("recusa"), /line 1: line longer than 1024 bytes/);
  });
}
caso("a one-line paste the console takes is left to the field", async (pagina) => {
  assert.equal(await pagina.js(() => {
    const ev = new ClipboardEvent("paste", { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
    ev.clipboardData.setData("text/plain", "x".repeat(1000));
    return document.getElementById("comando").dispatchEvent(ev);
  }), true);
});

// The session kept as it goes: a tab that dies without being left (here,
// one whose leaving saves nothing) finds its states on a reload; and a
// reload in the middle of a script says what it did not run, and runs it.
caso("the session is kept as it goes", async (pagina) => {
  await pagina.digita("insere 5 Ana", "insere 7 Bo", "xyz");
  await pagina.js(() => addEventListener("pagehide", (ev) => ev.stopImmediatePropagation(), true));
  await pagina.p.waitForFunction(() => {
    const s = sessionStorage.getItem("fila-sessao");
    return s !== null && JSON.parse(s).linhas === 3;
  });
  await pagina.p.reload();
  await pagina.p.waitForFunction("document.body.dataset.pronta === '1'");
  assert.deepEqual([await pagina.texto("estado"), await pagina.array()], ["state 2 of 2", [[7, "Bo"], [5, "Ana"]]]);
  await pagina.digita("foo");
  assert.equal(await pagina.texto("recusa"), recusa(4, "foo"));
});
caso("a reload in the middle of a script offers the lines it did not run", async (pagina) => {
  const linhas = [...Array.from({ length: 20 }, (_, i) => `insere ${i % 7} R${i}`), "xyz"];
  await pagina.relogioFalso();
  await pagina.cola("comando", linhas.join("\n"));
  for (let i = 0; i < 5; i++) await pagina.tique();
  const feitas = await pagina.js(() => fila.pagina.linhas);
  await pagina.p.reload();
  await pagina.p.waitForFunction("document.body.dataset.pronta === '1'");
  assert.match(await pagina.texto("aviso"), new RegExp(`the ${linhas.length - feitas} lines left in the script were not run`));
  await pagina.clica("segue-roteiro");
  await pagina.clica("resto");
  await pagina.esperaRoteiro();
  const console = console_([...linhas, "heap"]);
  assert.equal(await pagina.texto("recusa"), console.erros);
  assert.deepEqual(await pagina.array(), console.saida.split("\n").filter((l) => / Prio: /.test(l))
    .map((l) => { const [, p, n] = l.match(/^\d+\) Prio: (-?\d+) \tNome: (.*)$/); return [Number(p), n]; }));
});

// A class's names of twelve characters and priorities of nine digits: 31
// of them whole at 1920x1080, every name whole, no overview; the same after
// a 32nd entry, which needs the overview, is taken out again.
const NOMES_DE_12 = ["Ana Carolina", "Maria Helena", "João Gabriel", "Pedro Miguel", "Luiz Eduardo", "Rafael Souza",
  "Bruna Santos", "Lucas Mendes", "Júlia Moraes", "Tiago Campos"];
const arvoreInteira = () => {
  const c = document.getElementById("caixa-arvore");
  return [c.scrollWidth - c.clientWidth, c.scrollHeight - c.clientHeight,
    document.getElementById("visao").getBoundingClientRect().width,
    [...document.querySelectorAll("#arvore g.no")].filter((g) =>
      g.querySelector("text.nome").textContent !== g.dataset.nome).map((g) => g.dataset.nome)];
};
caso("31 names of 12 characters whole on a 1920x1080 projector", async (pagina) => {
  await pagina.tela(1920, 1080);
  await pagina.js((nomes) => {
    for (let i = 0; i < 31; i++) fila.comando("insere " + (100000000 + (i * 7919) % 900000000) + " " + nomes[i % 10]);
  }, NOMES_DE_12);
  await pagina.quadro();
  assert.deepEqual(await pagina.js(arvoreInteira), [0, 0, 0, []]);
  await pagina.digita("insere 999999999 Zacarias Figueiredo");
  await pagina.p.waitForFunction(() => document.getElementById("visao").getBoundingClientRect().width > 0);
  await pagina.digita("retira");
  await pagina.p.waitForFunction(() => document.getElementById("visao").getBoundingClientRect().width === 0);
  await pagina.quadro();
  assert.deepEqual(await pagina.js(arvoreInteira), [0, 0, 0, []]);
});

// A change with no move lights four lines in three functions: each is in
// the source box's view, or named by the line above or under the box on
// the side where it is, also with the box scrolled by hand to either end.
const luzNaCaixa = () => {
  const caixa = document.getElementById("fonte-codigo"), c = caixa.getBoundingClientRect();
  const nota = (id) => {
    const e = document.getElementById(id);
    return e ? [e.textContent, e.scrollWidth <= e.clientWidth + 1] : ["", false];
  };
  return [[...caixa.querySelectorAll(".linha-fonte.acesa")].map((e) => {
    const r = e.getBoundingClientRect();
    return [Number(e.dataset.linha), r.top >= c.top - 1 && r.bottom <= c.bottom + 1];
  }), nota("fonte-acima"), nota("fonte-abaixo")];
};
for (const [largura, altura] of [[1280, 600], [1920, 1080]]) {
  caso(`each lit line of a change with no move in view, or said where it is: ${largura}x${altura}`, async (pagina) => {
    await pagina.tela(largura, altura);
    await pagina.js(() => {
      for (const l of ["insere 9 Ana", "insere 5 Bo", "insere 5 Cy", "insere 1 Di", "insere 1 Ed"]) fila.comando(l);
      document.getElementById("fonte").scrollIntoView();
    });
    await pagina.digita("altera 4 Bo");
    for (const rolagem of [null, "0", "fim"]) {
      if (rolagem) {
        await pagina.js((r) => {
          const caixa = document.getElementById("fonte-codigo");
          caixa.scrollTop = r === "fim" ? caixa.scrollHeight : 0;
        }, rolagem);
      }
      await pagina.quadro();
      const [luzes, acima, abaixo] = await pagina.js(luzNaCaixa);
      assert.equal(luzes.length, 4);
      const numeros = (nota) => (nota[0].match(/\d+/g) || []).map(Number);
      assert.deepEqual([...numeros(acima), ...numeros(abaixo)].sort((a, b) => a - b),
        luzes.filter(([, vista]) => !vista).map(([n]) => n).sort((a, b) => a - b), `${rolagem}: ${acima} ${abaixo}`);
      for (const [nota, lado] of [[acima, "above"], [abaixo, "below"]]) {
        if (numeros(nota).length) assert.ok(nota[1] && nota[0].includes(lado), nota[0]);
      }
    }
  });
}

// The code no smaller than the body's text, and on a phone at 200 % (a
// window of half its size) no word of it split across two lines.
caso("the code at the body's size, and split only between words on a phone at 200 %", async (pagina) => {
  await pagina.enche(12);
  await pagina.digita("retira");
  const [corpo, codigo] = await pagina.js(() => [parseFloat(getComputedStyle(document.body).fontSize),
    Math.min(...[...document.querySelectorAll("#fonte-codigo code, #fonte-codigo .numero")].map((e) =>
      parseFloat(getComputedStyle(e).fontSize)))]);
  assert.ok(codigo >= corpo, `${codigo} < ${corpo}`);
  await pagina.tela(188, 406);
  await pagina.js(() => { document.getElementById("fonte").open = true; });
  await pagina.quadro();
  const partidas = await pagina.js(() => {
    const partidas = [];
    for (const code of document.querySelectorAll("#fonte-codigo code")) {
      const texto = code.firstChild;
      if (!texto) continue;
      for (const m of texto.data.matchAll(/\w+/g)) {
        const r = document.createRange();
        r.setStart(texto, m.index);
        r.setEnd(texto, m.index + m[0].length);
        const linhas = new Set([...r.getClientRects()].filter((q) => q.width > 0).map((q) => Math.round(q.top)));
        if (linhas.size > 1) partidas.push(m[0]);
      }
    }
    return partidas;
  });
  assert.deepEqual(partidas, []);
  assert.equal(await pagina.js(() => document.documentElement.scrollWidth - document.documentElement.clientWidth), 0);
});

// The cost chart over random sessions: no mark more than three quarters
// under another, each mark of several changes with its count beside it,
// and no mark nor count over a bound's name.
caso("the cost chart hides no mark, and no mark covers a bound's name", async (pagina) => {
  for (const semente of [3, 4]) {
    await pagina.js(() => fila.recomeca());
    const sorte = sorteador(semente);
    const linhas = Array.from({ length: 60 }, (_, i) => `insere ${Math.floor(sorte() * 10)} P${i}`)
      .concat(mudancasAoAcaso(semente, 80));
    await pagina.js((linhas) => { for (const l of linhas) fila.comando(l); }, linhas);
    await pagina.quadro();
    const d = await pagina.js(() => {
      // Each shape's box in the chart's own units, which are CSS pixels,
      // without its outline, which Firefox counts in a client box.
      const svg = document.getElementById("grafico");
      const caixa = (e) => {
        const b = e.getBBox();
        let [dx, dy] = [0, 0];
        for (let x = e; x !== svg; x = x.parentNode) {
          const t = x.transform && x.transform.baseVal.consolidate();
          if (t) [dx, dy] = [dx + t.matrix.e, dy + t.matrix.f];
        }
        return [b.x + dx, b.y + dy, b.x + b.width + dx, b.y + b.height + dy];
      };
      return {
        marcas: [...svg.querySelectorAll("g.ponto")].map((g) => [g.dataset.estados.split(" ").length,
          caixa(g.firstElementChild)]),
        quantas: [...svg.querySelectorAll("text.quantas")].map((t) => [t.textContent, ...caixa(t)]),
        nomes: [...svg.querySelectorAll("text.nome-limite")].map(caixa),
      };
    });
    const sobre = (a, b, folga = 0.5) => Math.min(a[2], b[2]) - Math.max(a[0], b[0]) > folga &&
      Math.min(a[3], b[3]) - Math.max(a[1], b[1]) > folga;
    const area = (a) => (a[2] - a[0]) * (a[3] - a[1]);
    const coberta = (a, b) => Math.max(0, Math.min(a[2], b[2]) - Math.max(a[0], b[0])) *
      Math.max(0, Math.min(a[3], b[3]) - Math.max(a[1], b[1])) > 0.75 * area(a);
    assert.deepEqual(d.marcas.flatMap(([, a], i) => d.marcas.filter(([, b], j) => i !== j && coberta(a, b))
      .map(() => i)), [], `seed ${semente}`);
    assert.equal(d.quantas.length, d.marcas.filter(([k]) => k > 1).length);
    for (const [k, m] of d.marcas) {
      if (k > 1) {
        assert.ok(d.quantas.some(([t, ...q]) => t === String(k) && Math.abs((q[1] + q[3]) / 2 - (m[1] + m[3]) / 2) < 16),
          `seed ${semente}: a mark of ${k} with no count`);
      }
    }
    assert.equal(d.nomes.length, 2);
    assert.deepEqual([...d.marcas.map(([, m]) => m), ...d.quantas.map(([, ...q]) => q)]
      .filter((m) => d.nomes.some((n) => sobre(m, n))), [], `seed ${semente}`);
  }
});

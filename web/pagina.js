// SPDX-License-Identifier: MIT
// The page around the console compiled to WebAssembly. Every command goes
// through the console's own loop (pagina_roda); the heap is read through
// consultaPosicao_FilaPrio, and the steps of a change are the ones the
// module reports from its two moves. What this script adds is only what a
// page needs: history, drawing, and the words for each step.
"use strict";

const LATIN1 = new TextDecoder("latin1");
// A name may begin with U+FEFF: it is kept, as the console keeps it.
const UTF8 = new TextDecoder("utf-8", { ignoreBOM: true });

// What the module defines, read from it when the page starts (pagina_fatos
// in fila_web.cpp): the codes of its move reports (PassoDaFila in
// src/passos.h), the ints in a report and how many reports are kept, a
// name's room, the queue's capacity, and the demonstration's patients.
let INICIO_SUBIDA, SOBE, FICA_SOB_PAI, INICIO_DESCIDA, ESCOLHE_FILHO, DESCE, FICA_SOBRE_FILHO;
let CAMPOS_DO_PASSO, MAXIMO_DE_PASSOS, TAMANHO_NOME, CAPACIDADE, DEMONSTRACAO;

function leFatos(m) {
  const fatos = JSON.parse(m.UTF8ToString(m._pagina_fatos()));
  ({ inicio_subida: INICIO_SUBIDA, sobe: SOBE, fica_sob_pai: FICA_SOB_PAI,
     inicio_descida: INICIO_DESCIDA, escolhe_filho: ESCOLHE_FILHO, desce: DESCE,
     fica_sobre_filho: FICA_SOBRE_FILHO } = fatos.passos);
  ({ campos_do_passo: CAMPOS_DO_PASSO, maximo_de_passos: MAXIMO_DE_PASSOS,
     tamanho_nome: TAMANHO_NOME, capacidade: CAPACIDADE, demonstracao: DEMONSTRACAO } = fatos);
}

// The console in one instance of the module: one run of lines, and the
// array it leaves.
class Console {
  constructor(m) {
    this.m = m;
    this.nome = m._malloc(TAMANHO_NOME);
    this.prio = m._malloc(4);
    // For the browser test: a module that has trapped once traps on every
    // call, as one whose memory a fault has damaged would.
    this.falhaArmada = false;
  }
  // A console the module cannot make is a module that cannot go on: the
  // page treats it as a trap.
  recomeca(numero) {
    if (this.m._pagina_recomeca(numero) !== 1) throw new Error("the queue cannot be created");
  }
  bytes(ponteiro, n) { return this.m.HEAPU8.slice(ponteiro, ponteiro + n); }
  roda(bytes) {
    const m = this.m;
    if (this.falhaArmada) m._pagina_falha();
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    m._pagina_roda(p, bytes.length);
    m._free(p);
    const total = m._pagina_total_passos();
    const inicio = m._pagina_passos() >> 2, passos = [];
    for (let i = 0; i < Math.min(total, MAXIMO_DE_PASSOS); i++) {
      const [tipo, a, b, prioA, prioB] =
        m.HEAP32.subarray(inicio + CAMPOS_DO_PASSO * i, inicio + CAMPOS_DO_PASSO * (i + 1));
      passos.push({ tipo, a, b, prioA, prioB });
    }
    return {
      saida: this.bytes(m._pagina_saida(), m._pagina_tamanho_saida()),
      erros: this.bytes(m._pagina_erros(), m._pagina_tamanho_erros()),
      saiu: m._pagina_saiu() === 1,
      passos: total > MAXIMO_DE_PASSOS ? null : passos,
    };
  }
  // The array, entry by entry; chave tells entries apart byte for byte.
  array() {
    const m = this.m, fp = m._pagina_fila(), a = [];
    for (let k = 0; m._consultaPosicao_FilaPrio(fp, k, this.nome, this.prio) === 1; k++) {
      const fim = m.HEAPU8.indexOf(0, this.nome);
      const bytes = m.HEAPU8.subarray(this.nome, fim);
      const prio = m.HEAP32[this.prio >> 2];
      a.push({ nome: UTF8.decode(bytes), prio, chave: prio + " " + LATIN1.decode(bytes) });
    }
    return a;
  }
  emOrdem() { return this.m.UTF8ToString(this.m._pagina_em_ordem()); }
  arvore() { return this.m.UTF8ToString(this.m._pagina_arvore()); }
  memoria() { return this.m._pagina_memoria(); }
}

const pai = (k) => (k - 1) >> 1;
const rotulo = (k, e) => `[${k}] ${e.prio} ${e.nome}`;

// The states a change went through, from the steps the module reported:
// the array a before it, b after it. The moving entry is the one found
// where the walk ended; it is shown at the walk's start, and each move
// puts it in the place of the parent (or child) that the module shifted
// into its hole. Each state has the words of the comparisons that led to
// it. Null when the steps do not lead from a to b.
function estadosDosPassos(a, b, passos) {
  if (!passos || passos.length === 0) return null;
  let buraco = -1;
  for (const p of passos) {
    if (p.tipo === INICIO_SUBIDA || p.tipo === INICIO_DESCIDA) buraco = p.a;
    else if (p.tipo === SOBE || p.tipo === DESCE) buraco = p.b;
  }
  const movido = b[buraco];
  if (!movido) return null;
  const estado = a.slice(0, b.length);
  while (estado.length < b.length) estado.push(movido);
  const estados = [];
  const quem = `${movido.nome} (${movido.prio})`;
  const subida = passos.some((p) => p.tipo === INICIO_SUBIDA);
  buraco = passos[0].a;
  estado[buraco] = movido;
  let palavras = [`${quem} starts at [${buraco}].`], escolha = "";
  const fecha = (onde) => {
    estados.push({ array: estado.slice(), movendo: onde, palavras: palavras.join(" ") });
    palavras = [];
  };
  for (const p of passos) {
    const outro = estado[p.b];
    switch (p.tipo) {
      case INICIO_SUBIDA:
      case INICIO_DESCIDA:
        if (p.a !== buraco) return null;
        break;
      case SOBE:
        fecha(buraco);
        palavras.push(p.prioB === p.prioA
          ? `It rises past its parent [${p.b}] ${outro.nome}: ${p.prioB} = ${p.prioA}, and an equal parent is passed.`
          : `It rises past its parent [${p.b}] ${outro.nome}: ${p.prioB} < ${p.prioA}.`);
        estado[p.a] = outro;
        estado[p.b] = movido;
        buraco = p.b;
        break;
      case FICA_SOB_PAI:
        palavras.push(`It stays below its parent [${p.b}] ${outro.nome}: ${p.prioB} > ${p.prioA}, a strictly larger parent.`);
        break;
      case ESCOLHE_FILHO:
        escolha = p.prioB > p.prioA
          ? `the right one, [${p.b}]: ${p.prioB} > ${p.prioA}`
          : p.prioB === p.prioA
            ? `the left one on a tie, [${p.a}]: ${p.prioA} = ${p.prioB}`
            : `the left one, [${p.a}]: ${p.prioA} > ${p.prioB}`;
        break;
      case DESCE:
        fecha(buraco);
        palavras.push(`It sinks below the larger child [${p.b}] ${outro.nome}${escolha ? " (" + escolha + ")" : ", the only one"}: ${p.prioB} > ${p.prioA}.`);
        escolha = "";
        estado[p.a] = outro;
        estado[p.b] = movido;
        buraco = p.b;
        break;
      case FICA_SOBRE_FILHO:
        palavras.push(`It stays above the larger child [${p.b}] ${outro.nome}${escolha ? " (" + escolha + ")" : ", the only one"}: ${p.prioA} ${p.prioA === p.prioB ? "=" : ">"} ${p.prioB}, not strictly smaller.`);
        escolha = "";
        break;
      default:
        return null;
    }
  }
  if (subida && buraco === 0) palavras.push("It is at the root.");
  if (!subida && 2 * buraco + 1 >= b.length) palavras.push("It has no child here.");
  fecha(buraco);
  if (estados[estados.length - 1].array.some((e, k) => e.chave !== b[k].chave)) return null;
  return estados;
}

const SVG = "http://www.w3.org/2000/svg";

function elemento(tipo, atributos, pai_) {
  const e = document.createElementNS(SVG, tipo);
  for (const [k, v] of Object.entries(atributos)) e.setAttribute(k, v);
  if (pai_) pai_.appendChild(e);
  return e;
}

// Names longer than this are shortened in the tree; the full name is in
// the node's title, in its cell and in the lists.
const LETRAS_NO_NO = 8;

function curto(nome) {
  const letras = [...nome];
  return letras.length <= LETRAS_NO_NO ? nome : letras.slice(0, LETRAS_NO_NO - 1).join("") + "…";
}

const medidor = document.createElement("canvas").getContext("2d");

// The tree at the body text's size, one unit a CSS pixel: each level's
// nodes a slot apart, the slot as wide as the widest label, so that no
// two labels meet; a tree wider than its box scrolls.
function desenhaArvore(svg, array, movendo) {
  svg.replaceChildren();
  const grupos = array.map((e, k) => {
    const g = elemento("g", { class: "no" + (k === movendo ? " movendo" : ""),
                              "data-posicao": k, "data-prioridade": e.prio }, svg);
    g.dataset.nome = e.nome;
    elemento("title", {}, g).textContent = rotulo(k, e);
    const caixa = elemento("rect", { rx: 6 }, g);
    elemento("text", { class: "posicao" }, g).textContent = `[${k}]`;
    elemento("text", { class: "prioridade" }, g).textContent = String(e.prio);
    elemento("text", { class: "nome" }, g).textContent = curto(e.nome);
    return { g, caixa };
  });
  // Measured on a canvas in the labels' own font: asking the SVG for each
  // label's length would lay the page out once per label.
  const fonte = getComputedStyle(grupos.length ? grupos[0].g.querySelector("text") : svg);
  const altura = parseFloat(fonte.fontSize) * 1.2;
  medidor.font = `${fonte.fontSize} ${fonte.fontFamily}`;
  const mede = (texto) => medidor.measureText(texto).width;
  let larguraDoRotulo = 0;
  for (const { g } of grupos) {
    for (const t of g.querySelectorAll("text"))
      larguraDoRotulo = Math.max(larguraDoRotulo, mede(t.textContent));
  }
  const vao = Math.ceil(Math.max(larguraDoRotulo + 16, 3 * altura));
  const nivelAltura = Math.ceil(4.5 * altura);
  const niveis = array.length ? Math.floor(Math.log2(array.length)) + 1 : 1;
  const largura = Math.max(vao, 2 ** (niveis - 1) * vao);
  const alturaTotal = niveis * nivelAltura;
  for (const [k, v] of [["viewBox", `0 0 ${largura} ${alturaTotal}`], ["width", largura],
                        ["height", alturaTotal]]) svg.setAttribute(k, v);
  const lugar = (k) => {
    const nivel = Math.floor(Math.log2(k + 1));
    const i = k + 1 - 2 ** nivel;
    return [((i + 0.5) / 2 ** nivel) * largura, 1.6 * altura + nivel * nivelAltura];
  };
  for (let k = array.length - 1; k >= 1; k--) {
    const [x1, y1] = lugar(pai(k)), [x2, y2] = lugar(k);
    const linha = elemento("line", { class: "aresta", x1, y1: y1 + 2.5 * altura, x2, y2: y2 - 1.4 * altura,
                                     "data-pai": pai(k), "data-filho": k });
    svg.insertBefore(linha, svg.firstChild);
  }
  grupos.forEach(({ g, caixa }, k) => {
    const [x, y] = lugar(k);
    g.setAttribute("transform", `translate(${x} ${y})`);
    const [posicao, prioridade, nome] = g.querySelectorAll("text");
    posicao.setAttribute("y", -0.35 * altura);
    prioridade.setAttribute("y", 0.95 * altura);
    nome.setAttribute("y", 2.05 * altura);
    const w = Math.max(mede(prioridade.textContent), 2 * altura) + 10;
    for (const [a, v] of [["x", -w / 2], ["y", 0.15 * altura], ["width", w], ["height", 1.1 * altura]])
      caixa.setAttribute(a, v);
  });
}

// Keeps the moving node in the middle of the tree's box, as far as the
// box can scroll.
function mostraNaCaixa(caixa, svg, movendo) {
  const g = svg.querySelector(`g.no[data-posicao="${movendo}"]`);
  if (!g) return;
  const r = g.getBoundingClientRect(), c = caixa.getBoundingClientRect();
  caixa.scrollLeft += r.left + r.width / 2 - (c.left + caixa.clientWidth / 2);
  caixa.scrollTop += r.top + r.height / 2 - (c.top + caixa.clientHeight / 2);
}

function desenhaArray(ol, array, movendo) {
  if (!ol.children.length) {
    for (let k = 0; k < CAPACIDADE; k++) ol.appendChild(document.createElement("li"));
  }
  [...ol.children].forEach((li, k) => {
    const e = array[k];
    li.className = (e ? "" : "vazia") + (k === movendo ? " movendo" : "");
    li.textContent = e ? `${k}: ${e.prio} ${e.nome}` : `${k}`;
  });
}

const SAI = "sai ends fila_triagem; on this page it ends only the script it is in, and the page goes on.";

const linhasDe = (texto) => texto.split("\n").filter((l, i, todas) => l !== "" || i < todas.length - 1);

// A short account of a command's answer for screen readers: a listing of
// a hundred lines is not read out line by line; the full text stays on
// the page.
function resumo(saida, erros) {
  const partes = [];
  for (const [texto, um, varios] of [[saida, "line of output", "lines of output"],
                                     [erros, "refusal", "refusals"]]) {
    const linhas = linhasDe(texto);
    if (linhas.length === 0) continue;
    if (linhas.length <= 2) partes.push(linhas.join(". "));
    else partes.push(`${linhas.length} ${varios}, the first: ${linhas[0]}`);
  }
  return partes.join(". ") || "Done, no output.";
}

class Pagina {
  // m is the module to run in; criaModulo makes another when it traps.
  constructor(m, reserva) {
    this.console = new Console(m);
    this.console.recomeca(1);
    this.reserva = reserva;
    this.pedeReserva();
    // Every state since the page was opened: the line that led to it, null
    // meaning a new, empty queue, and the answer it got. The queue has no
    // copy: a state is rebuilt by replaying its lines.
    this.historia = [];
    this.atual = 0;
    // Lines run so far, numbered as fila_triagem numbers a session's lines.
    this.linhas = 0;
    this.digitadas = [];
    this.naHistoria = 0;
    this.passos = [];
    this.passo = 0;
    this.relogio = null;
    this.roteiro = [];
    this.$ = (id) => document.getElementById(id);
    this.liga();
    this.mostra();
  }

  pedeReserva() {
    if (this.reserva || this.pedindo) return;
    this.pedindo = criaModulo().then((m) => { this.reserva = m; this.pedindo = null; });
  }

  liga() {
    const $ = this.$;
    $("linha").addEventListener("submit", (ev) => {
      ev.preventDefault();
      const texto = $("comando").value;
      if (texto.trim() !== "") {
        this.digitadas.push(texto);
        this.naHistoria = this.digitadas.length;
      }
      $("comando").value = "";
      this.interrompe();
      this.comando(texto);
    });
    $("comando").addEventListener("keydown", (ev) => {
      if (ev.key !== "ArrowUp" && ev.key !== "ArrowDown") return;
      ev.preventDefault();
      this.naHistoria += ev.key === "ArrowUp" ? -1 : 1;
      this.naHistoria = Math.max(0, Math.min(this.digitadas.length, this.naHistoria));
      $("comando").value = this.digitadas[this.naHistoria] ?? "";
    });
    // A text field drops line breaks: a pasted text that has one is run
    // at once, as the console would read it, one command per line.
    for (const id of ["comando", "prioridade", "nome"]) {
      $(id).addEventListener("paste", (ev) => {
        const colado = ev.clipboardData.getData("text/plain");
        if (!/[\r\n]/.test(colado)) return;
        ev.preventDefault();
        const campo = $(id);
        const texto = campo.value.slice(0, campo.selectionStart) + colado +
          campo.value.slice(campo.selectionEnd);
        campo.value = "";
        if (id === "comando") this.roda(texto);
        else this.roda(this.curta("insere", id === "prioridade" ? texto : $("prioridade").value,
                                  id === "nome" ? texto : $("nome").value));
      });
    }
    $("retira").addEventListener("click", () => { this.interrompe(); this.comando("retira"); });
    $("demonstracao").addEventListener("click", () => {
      this.interrompe();
      this.novaFila();
      for (const [nome, prio] of DEMONSTRACAO) this.comando(`insere ${prio} ${nome}`, false);
      this.comando("retira", false);
    });
    $("esvazia").addEventListener("click", () => { this.interrompe(); this.novaFila(); });
    // A script still running ends first: Back is from the state it reaches.
    $("volta").addEventListener("click", () => { this.interrompe(); this.vai(this.atual - 1); });
    $("avanca").addEventListener("click", () => { this.interrompe(); this.vai(this.atual + 1); });
    $("curta").addEventListener("submit", (ev) => ev.preventDefault());
    for (const botao of $("curta").querySelectorAll("button")) {
      botao.addEventListener("click", () => {
        this.interrompe();
        this.comando(this.curta(botao.dataset.verbo, $("prioridade").value, $("nome").value));
      });
    }
    $("passo").addEventListener("click", () => this.anda(1));
    $("pula").addEventListener("click", () => this.anda(this.passos.length));
    $("toca").addEventListener("click", () => this.toca());
  }

  curta(verbo, prioridade, nome) {
    return verbo === "remove" ? `remove ${nome}` : `${verbo} ${prioridade} ${nome}`;
  }

  // A script: each line run in turn, each change's moves played before
  // the next line runs, unless motion is reduced.
  roda(texto) {
    this.interrompe();
    document.body.dataset.roteiro = "1";
    this.roteiro = linhasDe(texto);
    this.segue();
  }

  segue() {
    while (this.roteiro.length) {
      const feito = this.comando(this.roteiro.shift());
      if (feito.saiu) {
        const deixadas = this.roteiro.length;
        this.roteiro = [];
        this.mostraResposta(this.$("saida").textContent, this.$("recusa").textContent,
          `${SAI} The ${deixadas} ${deixadas === 1 ? "line" : "lines"} after it in the script ` +
          `${deixadas === 1 ? "was" : "were"} not run.`);
        break;
      }
      if (this.passos.length > 1 && !this.menosMovimento()) {
        this.toca();
        return;
      }
    }
    document.body.dataset.roteiro = "";
    this.mostra();
  }

  // A command typed or clicked while a script runs: the rest of the
  // script runs first, unanimated, so that lines keep their order.
  interrompe() {
    if (document.body.dataset.roteiro !== "1") return;
    const resto = this.roteiro;
    this.roteiro = [];
    document.body.dataset.roteiro = "";
    this.pausa();
    for (const l of resto) {
      if (this.comando(l, false).saiu) break;
    }
  }

  menosMovimento() { return matchMedia("(prefers-reduced-motion: reduce)").matches; }

  // A new state after the line run, which drops the states ahead of it.
  acrescenta(linha, saida, erros) {
    this.historia.length = this.atual;
    this.historia.push({ linha, saida, erros });
    this.atual++;
  }

  novaFila() {
    this.passos = [];
    this.mostraResposta("", "", "");
    if (this.console.array().length === 0) return this.mostra();
    this.console.recomeca(this.linhas + 1);
    this.acrescenta(null, "", "");
    this.mostra();
  }

  // Runs bytes in the module; on a trap, a new module takes the old one's
  // place with the state rebuilt, and the page says so.
  rodaSeguro(bytes) {
    try {
      return this.console.roda(bytes);
    } catch (erro) {
      this.recupera(erro);
      return null;
    }
  }

  // linha: the trap came from a line typed, not from going Back or Forward.
  recupera(erro, linha = true) {
    const m = this.reserva;
    this.reserva = null;
    this.pedeReserva();
    if (!m) {
      // No module ready yet: the page waits for one, and takes no command.
      this.esperando = true;
      this.pedindo.then(() => { this.recupera(erro, linha); this.mostra(); });
      return;
    }
    this.esperando = false;
    this.console = new Console(m);
    const n = this.reconstroi(this.atual);
    document.body.dataset.recuperacoes = String(Number(document.body.dataset.recuperacoes || 0) + 1);
    const h = linha ? null : this.historia[this.atual - 1];
    this.mostraResposta(h ? h.saida : "", h ? h.erros : "",
      `The module stopped with an error (${erro && erro.message ? erro.message : erro})` +
      `${linha ? "; that line was not carried out" : ""}. The page started the module again and ` +
      `rebuilt the queue by replaying ${n} ${n === 1 ? "line" : "lines"}.`);
    for (const e of document.querySelectorAll("input, button")) e.disabled = false;
    if (document.activeElement === document.body) this.$("comando").focus();
  }

  // The console of state indice, replayed from its last new queue, with
  // the next line numbered as it would have been; how many lines it took.
  reconstroi(indice) {
    let desde = 0;
    for (let i = 0; i < indice; i++) if (this.historia[i].linha === null) desde = i + 1;
    const linhas = this.historia.slice(desde, indice).map((h) => h.linha);
    this.console.recomeca(this.linhas + 1 - linhas.length);
    if (linhas.length) {
      const juntas = new Uint8Array(linhas.reduce((n, l) => n + l.length, 0));
      let onde = 0;
      for (const l of linhas) { juntas.set(l, onde); onde += l.length; }
      this.console.roda(juntas);
    }
    return linhas.length;
  }

  mostraResposta(saida, erros, aviso) {
    this.$("saida").textContent = saida;
    this.$("recusa").textContent = erros;
    this.$("aviso").textContent = aviso;
    this.$("anuncio").textContent = aviso || resumo(saida, erros);
    this.$("resposta").hidden = !(saida || erros || aviso);
  }

  comando(texto, anima = true) {
    const antes = this.console.array();
    const bytes = new TextEncoder().encode(texto.endsWith("\n") ? texto : texto + "\n");
    this.linhas++;
    const feito = this.rodaSeguro(bytes);
    if (!feito) {
      this.passos = [];
      this.pausa();
      this.mostra();
      return { saiu: false };
    }
    const depois = this.console.array();
    const saida = UTF8.decode(feito.saida), erros = UTF8.decode(feito.erros);
    this.mostraResposta(saida, erros, feito.saiu ? SAI : "");
    // A state is a queue: a line that changes nothing, refused or not, makes none.
    if (antes.length !== depois.length || antes.some((e, k) => depois[k].chave !== e.chave))
      this.acrescenta(bytes, saida, erros);
    const estados = anima ? estadosDosPassos(antes, depois, feito.passos) : null;
    this.passos = estados && estados.length > 1 ? estados : [];
    this.ultimosPassos = feito.passos;
    this.palavras = estados ? estados[estados.length - 1].palavras : "";
    this.passo = 0;
    this.pausa();
    this.mostra();
    return feito;
  }

  vai(indice) {
    if (indice < 0 || indice > this.historia.length) return;
    this.atual = indice;
    try {
      this.reconstroi(indice);
      const h = this.historia[indice - 1];
      this.mostraResposta(h ? h.saida : "", h ? h.erros : "", "");
    } catch (erro) {
      // The state's own output, and the word that the module was replaced.
      this.recupera(erro, false);
    }
    this.passos = [];
    this.palavras = "";
    this.pausa();
    this.mostra();
  }

  anda(n) {
    this.passo = Math.min(this.passos.length - 1, this.passo + n);
    if (this.passo >= this.passos.length - 1) {
      this.pausa();
      if (document.body.dataset.roteiro === "1") setTimeout(() => this.segue(), this.intervalo());
    }
    this.mostra();
  }

  intervalo() { return 1100 - 100 * Number(this.$("velocidade").value); }

  toca() {
    if (this.relogio) return this.pausa();
    // Asked for reduced motion, the system gets the last move at once.
    if (this.menosMovimento()) return this.anda(this.passos.length);
    if (this.passo >= this.passos.length - 1) this.passo = 0;
    this.relogio = setInterval(() => this.anda(1), this.intervalo());
    this.$("toca").textContent = "Pause";
    this.mostra();
  }

  pausa() {
    clearInterval(this.relogio);
    this.relogio = null;
    this.$("toca").textContent = "Play";
  }

  // The state shown: a step of the last change, or the queue as it is.
  mostrado() {
    if (this.passos.length > 1) return this.passos[this.passo];
    return { array: this.console.array(), movendo: -1, palavras: this.palavras || "" };
  }

  mostra() {
    const $ = this.$;
    // The module that trapped is not asked anything until one replaces it.
    if (this.esperando) {
      for (const e of document.querySelectorAll("input, button")) e.disabled = true;
      return;
    }
    const focado = document.activeElement;
    const { array, movendo, palavras } = this.mostrado();
    // A listing changes nothing drawn: the drawing is kept.
    const desenho = movendo + "\n" + array.map((e) => e.chave).join("\n");
    if (desenho !== this.desenho) {
      this.desenho = desenho;
      desenhaArvore($("arvore"), array, movendo);
      if (movendo >= 0) mostraNaCaixa($("caixa-arvore"), $("arvore"), movendo);
      desenhaArray($("array"), array, movendo);
    }
    $("ordem").textContent = this.console.emOrdem();
    $("arvore-texto").textContent = this.console.arvore();
    $("arvore-descricao").textContent = array.length === 0 ? "The queue is empty."
      : `${array.length} ${array.length === 1 ? "entry" : "entries"} on ` +
        `${Math.floor(Math.log2(array.length)) + 1} levels; the front is ${rotulo(0, array[0])}.` +
        (movendo >= 0 ? ` Moving: ${rotulo(movendo, array[movendo])}.` : "");
    const moves = this.passos.length > 1;
    const noFim = this.passo >= this.passos.length - 1;
    $("passo").disabled = $("pula").disabled = !moves || noFim;
    $("toca").disabled = !moves;
    $("onde").textContent = moves ? `move ${this.passo} of ${this.passos.length - 1}` : "";
    $("porque").textContent = palavras;
    $("volta").disabled = this.atual === 0;
    $("avanca").disabled = this.atual === this.historia.length;
    $("estado").textContent = `state ${this.atual} of ${this.historia.length}`;
    // A button that was just used may now be disabled: the keyboard goes
    // on from the next control that can take it, or the command line.
    if (focado && focado.tagName === "BUTTON" && focado.disabled) {
      const controles = [...document.querySelectorAll("input, button")];
      const depois = controles.slice(controles.indexOf(focado) + 1);
      (depois.find((c) => !c.disabled && c.tagName === "BUTTON") || $("comando")).focus();
    }
  }

  // What the browser test reads and drives.
  api() {
    return {
      rodaBytes: (lista) => {
        const feito = this.console.roda(Uint8Array.from(lista));
        this.mostra();
        return { saida: [...feito.saida], erros: [...feito.erros] };
      },
      recomeca: () => { this.linhas = 0; this.console.recomeca(1); this.historia = []; this.atual = 0; this.mostra(); },
      comando: (texto) => { this.comando(texto); },
      roda: (texto) => this.roda(texto),
      array: () => this.console.array().map((e) => [e.prio, e.nome]),
      passos: () => this.passos.map((s) => s.array.map((e) => [e.prio, e.nome])),
      palavras: () => this.passos.map((s) => s.palavras),
      passosDoModulo: () => (this.ultimosPassos || []).map((p) => [p.tipo, p.a, p.b, p.prioA, p.prioB]),
      memoria: () => this.console.memoria(),
      armaFalha: () => { this.console.falhaArmada = true; },
      temReserva: () => Boolean(this.reserva),
      pagina: this,
    };
  }
}

Promise.all([criaModulo(), criaModulo()]).then(([m, reserva]) => {
  leFatos(m);
  document.getElementById("titulo-array").textContent = `The array: ${CAPACIDADE} entries`;
  window.fila = new Pagina(m, reserva).api();
  document.body.dataset.pronta = "1";
});

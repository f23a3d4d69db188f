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

// Bytes as a string of one character each, and back: exactly, whatever
// they are.
function emBinario(bytes) {
  let texto = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    texto += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return texto;
}
const deBinario = (texto) => Uint8Array.from(texto, (c) => c.charCodeAt(0));

// What the module defines, read from it when the page starts (pagina_fatos
// in fila_web.cpp): the codes of its move reports (PassoDaFila in
// src/passos.h), the ints in a report and how many reports are kept, a
// name's room, the queue's capacity, the longest line the console takes,
// and the demonstration's patients.
let INICIO_SUBIDA, SOBE, FICA_SOB_PAI, INICIO_DESCIDA, ESCOLHE_FILHO, DESCE, FICA_SOBRE_FILHO;
let CAMPOS_DO_PASSO, MAXIMO_DE_PASSOS, TAMANHO_NOME, CAPACIDADE, MAIOR_LINHA, DEMONSTRACAO;

function leFatos(m) {
  const fatos = JSON.parse(m.UTF8ToString(m._pagina_fatos()));
  ({ inicio_subida: INICIO_SUBIDA, sobe: SOBE, fica_sob_pai: FICA_SOB_PAI,
     inicio_descida: INICIO_DESCIDA, escolhe_filho: ESCOLHE_FILHO, desce: DESCE,
     fica_sobre_filho: FICA_SOBRE_FILHO } = fatos.passos);
  ({ campos_do_passo: CAMPOS_DO_PASSO, maximo_de_passos: MAXIMO_DE_PASSOS,
     tamanho_nome: TAMANHO_NOME, capacidade: CAPACIDADE, maior_linha: MAIOR_LINHA,
     demonstracao: DEMONSTRACAO } = fatos);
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
      const [tipo, a, b, prioA, prioB, linha] =
        m.HEAP32.subarray(inicio + CAMPOS_DO_PASSO * i, inicio + CAMPOS_DO_PASSO * (i + 1));
      passos.push({ tipo, a, b, prioA, prioB, linha });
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
  // The queue as the inserts that rebuild its array exactly; null when it
  // cannot be rebuilt that way.
  ponto() {
    const n = this.m._pagina_ponto();
    return n < 0 ? null : this.bytes(this.m._pagina_texto(), n);
  }
  // Whether the last run changed the queue, and its size.
  mudou() { return this.m._pagina_mudou() === 1; }
  tamanho() { return this.m._pagina_tamanho(); }
  emOrdem() { return this.m.UTF8ToString(this.m._pagina_em_ordem()); }
  arvore() { return this.m.UTF8ToString(this.m._pagina_arvore()); }
  memoria() { return this.m._pagina_memoria(); }
}

const pai = (k) => (k - 1) >> 1;

// Words shown with names in them are kept as parts, each name a part of
// its own ({ nome }), so that wherever they are shown a name is isolated:
// a right-to-left name, or one holding U+202E, cannot turn the words
// around it. frase`...` makes the parts of a template, its values names.
const N = (nome) => ({ nome });
function frase(cadeias, ...valores) {
  const partes = [];
  cadeias.forEach((c, i) => {
    if (c) partes.push(c);
    if (i < valores.length) {
      const v = valores[i];
      if (Array.isArray(v)) partes.push(...v);
      else partes.push(typeof v === "object" ? v : String(v));
    }
  });
  return partes;
}
const textoDe = (partes) => partes.map((p) => (typeof p === "string" ? p : p.nome)).join("");

// The parts as nodes: a name in a <bdi>; junta: after what is there.
function poe(elemento_, partes, junta = false) {
  elemento_[junta ? "append" : "replaceChildren"](...partes.map((p) => {
    if (typeof p === "string") return p;
    const b = document.createElement("bdi");
    b.textContent = p.nome;
    return b;
  }));
}

// The console's words with what came from its input isolated: a name ends
// each line that shows one ("Nome: ", and arvore's "[k] prio "), and a
// refusal quotes the words it refuses.
const NOME_NO_FIM = /^((?:.*?\tNome: )|(?:[│├└─ ]*\[\d+\] -?\d+ ))(.*)$/;
const CITADO = /('(?:[^'\\]|\\.)*')/;
function isola(texto) {
  const partes = [];
  for (const linha of texto.split(/(?<=\n)/)) {
    const fim = linha.endsWith("\n") ? "\n" : "";
    const corpo = fim ? linha.slice(0, -1) : linha;
    const m = NOME_NO_FIM.exec(corpo);
    if (m) {
      partes.push(m[1], N(m[2]), fim);
      continue;
    }
    corpo.split(CITADO).forEach((pedaco, i) => partes.push(i % 2 ? N(pedaco) : pedaco));
    partes.push(fim);
  }
  return partes.filter((p) => p !== "");
}

const rotulo = (k, e) => frase`[${k}] ${e.prio} ${N(e.nome)}`;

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
  const quem = frase`${N(movido.nome)} (${movido.prio})`;
  const subida = passos.some((p) => p.tipo === INICIO_SUBIDA);
  buraco = passos[0].a;
  estado[buraco] = movido;
  const caminho = [buraco];
  let palavras = [frase`${quem} starts at [${buraco}].`], escolha = [];
  const fecha = (onde) => {
    estados.push({ array: estado.slice(), movendo: onde, caminho: caminho.slice(),
                   palavras: palavras.flatMap((f, i) => (i ? [" ", ...f] : f)), frases: palavras });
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
          ? frase`It rises past its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} = ${p.prioA}, and an equal parent is passed.`
          : frase`It rises past its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} < ${p.prioA}.`);
        estado[p.a] = outro;
        estado[p.b] = movido;
        buraco = p.b;
        caminho.push(buraco);
        break;
      case FICA_SOB_PAI:
        palavras.push(frase`It stays below its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} > ${p.prioA}, a strictly larger parent.`);
        break;
      case ESCOLHE_FILHO:
        escolha = p.prioB > p.prioA
          ? frase`the right one, [${p.b}]: ${p.prioB} > ${p.prioA}`
          : p.prioB === p.prioA
            ? frase`the left one on a tie, [${p.a}]: ${p.prioA} = ${p.prioB}`
            : frase`the left one, [${p.a}]: ${p.prioA} > ${p.prioB}`;
        break;
      case DESCE:
        fecha(buraco);
        palavras.push(frase`It sinks below the larger child [${p.b}] ${N(outro.nome)}${escolha.length ? frase` (${escolha})` : ", the only one"}: ${p.prioB} > ${p.prioA}.`);
        escolha = [];
        estado[p.a] = outro;
        estado[p.b] = movido;
        buraco = p.b;
        caminho.push(buraco);
        break;
      case FICA_SOBRE_FILHO:
        palavras.push(frase`It stays above the larger child [${p.b}] ${N(outro.nome)}${escolha.length ? frase` (${escolha})` : ", the only one"}: ${p.prioA} ${p.prioA === p.prioB ? "=" : ">"} ${p.prioB}, not strictly smaller.`);
        escolha = [];
        break;
      default:
        return null;
    }
  }
  if (subida && buraco === 0) palavras.push(["It is at the root."]);
  if (!subida && 2 * buraco + 1 >= b.length) palavras.push(["It has no child here."]);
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
const LETRAS_NO_NO = 12;

// A label on two lines where it has a space between two words, the one
// nearest its middle, so that a node is as wide as its longer half: the
// first line keeps the space, and the two read as the label.
function linhasDoRotulo(rotulo) {
  let melhor = -1;
  for (let i = rotulo.indexOf(" "); i >= 0; i = rotulo.indexOf(" ", i + 1)) {
    if (!rotulo.slice(0, i).trim() || !rotulo.slice(i + 1).trim()) continue;
    if (melhor < 0 || Math.abs(i - rotulo.length / 2) < Math.abs(melhor - rotulo.length / 2)) melhor = i;
  }
  return melhor < 0 ? [rotulo] : [rotulo.slice(0, melhor + 1), rotulo.slice(melhor + 1)];
}

// Each name's label in the tree: its start and "…". Where two different
// names would get the same label, each keeps as much of its start as
// tells it from the others, or is whole: two patients never look the same
// in the tree unless their names are the same.
function rotulosCurtos(nomes) {
  const curto = (letras) => letras.length <= LETRAS_NO_NO ? letras.join("")
    : letras.slice(0, LETRAS_NO_NO - 1).join("") + "…";
  const grupos = new Map();
  for (const nome of nomes) {
    const letras = [...nome], r = curto(letras);
    grupos.set(r, (grupos.get(r) || []).concat([letras]));
  }
  const rotulos = new Map();
  for (const [r, mesmos] of grupos) {
    for (const letras of mesmos) {
      let comum = 0;
      for (const outras of mesmos) {
        if (outras === letras) continue;
        let i = 0;
        while (i < letras.length && letras[i] === outras[i]) i++;
        comum = Math.max(comum, i);
      }
      rotulos.set(letras.join(""), mesmos.length === 1 ? r
        : comum + 1 >= letras.length ? letras.join("") : letras.slice(0, comum + 1).join("") + "…");
    }
  }
  return rotulos;
}

const medidor = document.createElement("canvas").getContext("2d");
// Each label's width, measured once.
const larguras = new Map();

// The tree's geometry for n entries with labels a slot wide: where node k
// goes, and the drawing's size.
function geometria(n, vao, altura, duasLinhas) {
  const nivelAltura = Math.ceil((duasLinhas ? 5.6 : 4.5) * altura);
  const niveis = n ? Math.floor(Math.log2(n)) + 1 : 1;
  const largura = Math.max(vao, 2 ** (niveis - 1) * vao);
  const lugar = (k) => {
    const nivel = Math.floor(Math.log2(k + 1));
    const i = k + 1 - 2 ** nivel;
    return [((i + 0.5) / 2 ** nivel) * largura, 1.6 * altura + nivel * nivelAltura];
  };
  return { largura, alturaTotal: niveis * nivelAltura, lugar };
}

// The tree at the body text's size, one unit a CSS pixel: each level's
// nodes a slot apart, the slot as wide as the widest label, so that no
// two labels meet; a tree wider than its box scrolls. While the count and
// the slot stay the same (a move, an altera), the nodes are kept and only
// what changed in them is written: a step redraws two nodes, not all.
function desenhaArvore(svg, array, movendo) {
  const curtos = rotulosCurtos([...new Set(array.map((e) => e.nome))]);
  const textos = array.map((e, k) => [`[${k}]`, String(e.prio), curtos.get(e.nome)]);
  const linhasDosNomes = textos.map((t) => linhasDoRotulo(t[2]));
  const duasLinhas = linhasDosNomes.some((l) => l.length > 1);
  // Measured on a canvas in the labels' own font, each text once: asking
  // the SVG for each label's length would lay the page out once per label.
  if (!svg.fonte) {
    const prova = elemento("g", { class: "no" }, svg);
    const estilo = getComputedStyle(elemento("text", {}, prova));
    svg.fonte = { tamanho: parseFloat(estilo.fontSize), font: `${estilo.fontSize} ${estilo.fontFamily}` };
    medidor.font = svg.fonte.font;
    prova.remove();
  }
  const altura = svg.fonte.tamanho * 1.2;
  const mede = (texto) => {
    let w = larguras.get(texto);
    if (w === undefined) larguras.set(texto, (w = medidor.measureText(texto).width));
    return w;
  };
  let larguraDoRotulo = 0;
  textos.forEach((t, k) => {
    for (const x of [t[0], t[1], ...linhasDosNomes[k].map((l) => l.trim())])
      larguraDoRotulo = Math.max(larguraDoRotulo, mede(x));
  });
  const vao = Math.ceil(Math.max(larguraDoRotulo + 16, 3 * altura));
  const geo = geometria(array.length, vao, altura, duasLinhas);
  // Where an edge leaves a node: under its name, of one line or two.
  const baixoDoNo = (duasLinhas ? 3.6 : 2.5) * altura;
  if (!svg.nos) {
    svg.replaceChildren();
    svg.camadaArestas = elemento("g", {}, svg);
    svg.camadaNos = elemento("g", {}, svg);
    svg.nos = [];
    svg.arestas = [];
  }
  // The nodes and edges a count needs, added or taken from the end.
  while (svg.nos.length > array.length) svg.nos.pop().g.remove();
  while (svg.arestas.length > Math.max(0, array.length - 1)) svg.arestas.pop().remove();
  for (let k = svg.arestas.length + 1; k < array.length; k++)
    svg.arestas.push(elemento("line", { class: "aresta", "data-pai": pai(k), "data-filho": k }, svg.camadaArestas));
  for (let k = svg.nos.length; k < array.length; k++) {
    const g = elemento("g", { "data-posicao": k }, svg.camadaNos);
    const titulo = elemento("title", {}, g);
    const caixa = elemento("rect", { rx: 6 }, g);
    const rotulos = ["posicao", "prioridade", "nome"].map((classe) => elemento("text", { class: classe }, g));
    svg.nos.push({ g, titulo, caixa, rotulos, chave: null, classe: null, lugar: null });
  }
  const forma = `${geo.largura} ${geo.alturaTotal} ${altura}`;
  if (svg.forma !== forma) {
    svg.forma = forma;
    for (const [k, v] of [["viewBox", `0 0 ${geo.largura} ${geo.alturaTotal}`], ["width", geo.largura],
                          ["height", geo.alturaTotal]]) svg.setAttribute(k, v);
  }
  svg.arestas.forEach((linha, i) => {
    const k = i + 1;
    const [x1, y1] = geo.lugar(pai(k)), [x2, y2] = geo.lugar(k);
    const onde = `${x1} ${y1} ${x2} ${y2} ${baixoDoNo}`;
    if (linha.onde === onde) return;
    linha.onde = onde;
    for (const [a, v] of [["x1", x1], ["y1", y1 + baixoDoNo], ["x2", x2], ["y2", y2 - 1.4 * altura]])
      linha.setAttribute(a, v);
  });
  svg.nos.forEach((no, k) => {
    const [x, y] = geo.lugar(k);
    const lugar = `${x} ${y} ${altura}`;
    if (no.lugar === lugar) return;
    no.lugar = lugar;
    no.g.setAttribute("transform", `translate(${x} ${y})`);
    no.caixa.setAttribute("y", 0.15 * altura);
    no.caixa.setAttribute("height", 1.1 * altura);
    [-0.35, 0.95, 2.05].forEach((f, i) => no.rotulos[i].setAttribute("y", f * altura));
  });
  array.forEach((e, k) => {
    const no = svg.nos[k];
    const classe = "no" + (k === movendo ? " movendo" : "");
    if (no.classe !== classe) no.g.setAttribute("class", (no.classe = classe));
    if (no.chave === e.chave && no.curto === textos[k][2]) return;
    no.chave = e.chave;
    no.curto = textos[k][2];
    no.g.dataset.prioridade = e.prio;
    no.g.dataset.nome = e.nome;
    no.titulo.textContent = `[${k}] ${e.prio} \u2068${e.nome}\u2069`;
    no.rotulos[0].textContent = textos[k][0];
    no.rotulos[1].textContent = textos[k][1];
    no.rotulos[2].replaceChildren(...linhasDosNomes[k].map((l, i) =>
      elemento("tspan", i ? { x: 0, dy: "1.32em" } : { x: 0 })));
    [...no.rotulos[2].children].forEach((t, i) => { t.textContent = linhasDosNomes[k][i]; });
    const w = Math.max(mede(textos[k][1]), 2 * altura) + 10;
    no.caixa.setAttribute("x", -w / 2);
    no.caixa.setAttribute("width", w);
  });
  return geo;
}

// The whole heap small, in the tree's proportions across and by level
// down: a dot for each entry, the path of the move marked, the moving
// entry most, and a frame round the part of the tree its box shows.
function desenhaVisao(visao, n, geo, caminho, movendo) {
  const largura = 192, altura = 12 * (n ? Math.floor(Math.log2(n)) + 1 : 1) + 8;
  if (!visao.pontos) {
    visao.pontos = [];
    visao.janela = elemento("rect", { class: "janela" }, visao);
  }
  visao.setAttribute("viewBox", `0 0 ${largura} ${altura}`);
  while (visao.pontos.length > n) visao.pontos.pop().remove();
  while (visao.pontos.length < n)
    visao.pontos.push(elemento("circle", { "data-posicao": visao.pontos.length }, visao));
  const no = new Set(caminho);
  // Dots as large as the last level leaves them room for.
  const raio = Math.min(3, largura / 2 ** Math.floor(Math.log2(Math.max(n, 1))) / 2.5);
  visao.pontos.forEach((ponto, k) => {
    const [x, y] = geo.lugar(k);
    const classe = k === movendo ? "movendo" : no.has(k) ? "caminho" : "";
    const forma = `${(x / geo.largura) * largura} ${(y / geo.alturaTotal) * altura + 4} ${classe}`;
    if (ponto.forma === forma) return;
    ponto.forma = forma;
    const [cx, cy] = forma.split(" ");
    for (const [a, v] of [["cx", cx], ["cy", cy], ["r", classe === "movendo" ? 4 : raio], ["class", classe]])
      ponto.setAttribute(a, v);
  });
  return { largura, altura };
}

function mostraJanela(visao, caixa, medida) {
  const janela = visao.janela;
  if (!janela || !medida) return;
  const fx = medida.largura / caixa.scrollWidth, fy = medida.altura / caixa.scrollHeight;
  for (const [a, v] of [["x", caixa.scrollLeft * fx], ["y", caixa.scrollTop * fy],
                        ["width", caixa.clientWidth * fx], ["height", caixa.clientHeight * fy]])
    janela.setAttribute(a, v);
}

// Keeps the moving node in the middle of the part of the tree's box that
// is on the screen, as far as the box can scroll: with the box taller
// than the window, the middle of the box could be out of sight.
function mostraNaCaixa(caixa, svg, movendo) {
  const g = svg.querySelector(`g.no[data-posicao="${movendo}"]`);
  if (!g) return;
  const r = g.getBoundingClientRect(), c = caixa.getBoundingClientRect();
  const topo = Math.max(c.top, 0), fundo = Math.min(c.top + caixa.clientHeight, innerHeight);
  const meio = fundo > topo ? (topo + fundo) / 2 : c.top + caixa.clientHeight / 2;
  caixa.scrollLeft += r.left + r.width / 2 - (c.left + caixa.clientWidth / 2);
  caixa.scrollTop += r.top + r.height / 2 - meio;
}

function desenhaArray(ol, array, movendo) {
  if (!ol.children.length) {
    for (let k = 0; k < CAPACIDADE; k++) ol.appendChild(document.createElement("li"));
  }
  [...ol.children].forEach((li, k) => {
    const e = array[k];
    li.className = (e ? "" : "vazia") + (k === movendo ? " movendo" : "");
    // A cell whose entry is the same is left as it is.
    const chave = e ? e.chave : "";
    if (li.chave === chave && li.firstChild) return;
    li.chave = chave;
    if (e) poe(li, frase`${k}: ${e.prio} ${N(e.nome)}`);
    else li.textContent = `${k}`;
  });
}

const SAI = "sai ends fila_triagem; on this page it ends only the script it is in, and the page goes on.";

const linhasDe = (texto) => texto.split("\n").filter((l, i, todas) => l !== "" || i < todas.length - 1);
const linhas = (n) => `${n} ${n === 1 ? "line" : "lines"}`;

// A short account of a command's answer for screen readers: a listing of
// a hundred lines is not read out line by line, nor a line of a thousand
// bytes; the full text stays on the page.
const LETRAS_NO_RESUMO = 120;
function resumo(saida, erros) {
  const partes = [];
  for (const [texto, varios] of [[saida, "lines of output"], [erros, "refusals"]]) {
    const linhas_ = linhasDe(texto);
    if (linhas_.length === 0) continue;
    if (linhas_.length <= 2) partes.push(linhas_.join(". "));
    else partes.push(`${linhas_.length} ${varios}, the first: ${linhas_[0]}`);
  }
  const texto = partes.join(". ") || "Done, no output.";
  return texto.length > LETRAS_NO_RESUMO ? texto.slice(0, LETRAS_NO_RESUMO - 1) + "…" : texto;
}

// A script's lines run at once go a slice at a time, so that the page
// paints and answers between slices.
const LINHAS_POR_FATIA = 250;
// Every so many states, the queue is kept as the inserts that rebuild it:
// a state is rebuilt from the one kept before it, never from further back.
const ESTADOS_POR_PONTO = 64;
// A script's answer shown whole up to this many characters; past it, its
// oldest lines give way.
const MAIOR_RESPOSTA = 1 << 18;
// While a script runs at once, the latest so many characters of its
// answer are shown.
const CAUDA_DA_RESPOSTA = 1 << 13;
// Where the session is kept while the page is reloaded.
const SESSAO = "fila-sessao";

class Pagina {
  // m is the module to run in; criaModulo makes another when it traps.
  constructor(m, reserva) {
    this.console = new Console(m);
    this.console.recomeca(1);
    this.reserva = reserva;
    this.pedeReserva();
    // Every state since the page was opened: the line that led to it, null
    // meaning a new, empty queue, the answer it got, and for every so many
    // the queue kept as inserts (ponto). The queue has no copy: a state is
    // rebuilt from the last one kept and the lines after it.
    this.historia = [];
    this.atual = 0;
    // Lines run so far, numbered as fila_triagem numbers a session's lines.
    this.linhas = 0;
    // The queue the first state starts from, kept as inserts: none, but in
    // a session found again without its states.
    this.base = null;
    this.digitadas = [];
    this.naHistoria = 0;
    this.rascunho = "";
    this.passos = [];
    this.passo = 0;
    this.relogio = null;
    // A script: the lines left, how it goes ("tocando", its changes played;
    // "corrido", run at once; "pausado"), and what was asked while it ran,
    // to be done after it.
    this.roteiro = [];
    this.modo = "";
    this.depois = [];
    this.$ = (id) => document.getElementById(id);
    this.fonte = new Fonte();
    this.cenario = new Cenario(this);
    this.liga();
    this.falaVelocidade();
    this.retoma();
    this.custo = new Custo(this);
    this.pratica = new Pratica(this);
    this.mostra();
    this.cenario.abreEndereco();
  }

  // The session is kept in the tab's own storage as the page is left, and
  // found again when it is reloaded or come back to: every state, with its
  // line and answer, or, when they do not fit there, the queue alone.
  guarda() {
    // One character a byte, exactly: windows-1252, which "latin1" names,
    // would turn bytes 80 to 9F into other characters.
    const bytes = (b) => (b ? emBinario(b) : null);
    const sessao = { linhas: this.linhas, atual: this.atual, digitadas: this.digitadas, base: bytes(this.base),
                     historia: this.historia.map((h) => [bytes(h.linha), h.saida, h.erros, bytes(h.ponto)]),
                     cenario: this.cenario.guarda() };
    try {
      sessionStorage.setItem(SESSAO, JSON.stringify(sessao));
    } catch {
      const ponto = this.console.ponto();
      sessionStorage.setItem(SESSAO, JSON.stringify({ linhas: this.linhas, atual: 0, digitadas: [],
                                                      base: bytes(ponto), historia: [], so: true }));
    }
  }

  retoma() {
    addEventListener("pagehide", () => this.guarda());
    const [navegacao] = performance.getEntriesByType("navigation");
    const texto = sessionStorage.getItem(SESSAO);
    sessionStorage.removeItem(SESSAO);
    if (!texto || !navegacao || !["reload", "back_forward"].includes(navegacao.type)) return;
    const bytes = (t) => (t === null ? null : deBinario(t));
    const s = JSON.parse(texto);
    this.linhas = s.linhas;
    this.digitadas = s.digitadas;
    this.naHistoria = this.digitadas.length;
    this.base = bytes(s.base);
    this.historia = s.historia.map(([linha, saida, erros, ponto]) =>
      Object.assign({ linha: bytes(linha), saida, erros }, ponto === null ? {} : { ponto: bytes(ponto) }));
    this.atual = s.atual;
    this.cenario.retoma(s.cenario);
    this.reconstroi(this.atual);
    this.mostraResposta("", "", s.so
      ? "The page was opened again: its queue was kept, but not the states before it, too many to keep."
      : `The page was opened again: its ${this.historia.length} ${this.historia.length === 1 ? "state was" : "states were"} kept.`);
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
      this.rascunho = "";
      this.enfileira(() => this.comando(texto));
    });
    $("comando").addEventListener("keydown", (ev) => {
      if (ev.key !== "ArrowUp" && ev.key !== "ArrowDown") return;
      ev.preventDefault();
      // The line being typed is kept, to come back to below the newest.
      if (this.naHistoria === this.digitadas.length) this.rascunho = $("comando").value;
      this.naHistoria += ev.key === "ArrowUp" ? -1 : 1;
      this.naHistoria = Math.max(0, Math.min(this.digitadas.length, this.naHistoria));
      $("comando").value = this.digitadas[this.naHistoria] ?? this.rascunho;
    });
    // A text field drops line breaks: a pasted text that has one is run
    // at once, as the console would read it, one command per line. The
    // Priority and Name fields hold one line: their insere takes the
    // paste's first line, and no later line is run as a command.
    for (const id of ["comando", "prioridade", "nome"]) {
      $(id).addEventListener("paste", (ev) => {
        const colado = ev.clipboardData.getData("text/plain");
        if (!/[\r\n]/.test(colado)) return;
        ev.preventDefault();
        const campo = $(id);
        const texto = campo.value.slice(0, campo.selectionStart) + colado +
          campo.value.slice(campo.selectionEnd);
        campo.value = "";
        if (id === "comando") return this.roda(texto);
        const [primeira, ...resto] = linhasDe(texto);
        const valor = primeira ?? "";
        const deixadas = resto.length;
        this.enfileira(() => {
          this.comando(this.curta("insere", id === "prioridade" ? valor : $("prioridade").value,
                                  id === "nome" ? valor : $("nome").value));
          if (deixadas) {
            this.mostraResposta(this.resposta.saida, this.resposta.erros,
              `A field holds one line: the ${linhas(deixadas)} after the first in the paste ` +
              `${deixadas === 1 ? "was" : "were"} not run.`);
          }
        });
      });
    }
    $("retira").addEventListener("click", () => this.enfileira(() => this.comando("retira")));
    $("demonstracao").addEventListener("click", () => this.enfileira(() => {
      this.novaFila();
      for (const [nome, prio] of DEMONSTRACAO) this.comando(`insere ${prio} ${nome}`, false);
      this.comando("retira", false);
    }));
    $("esvazia").addEventListener("click", () => this.enfileira(() => this.novaFila()));
    // A script still running ends first: Back is from the state it reaches.
    $("volta").addEventListener("click", () => this.enfileira(() => this.vai(this.atual - 1)));
    $("avanca").addEventListener("click", () => this.enfileira(() => this.vai(this.atual + 1)));
    $("curta").addEventListener("submit", (ev) => ev.preventDefault());
    for (const botao of $("curta").querySelectorAll("button")) {
      botao.addEventListener("click", () => {
        const linha = this.curta(botao.dataset.verbo, $("prioridade").value, $("nome").value);
        this.enfileira(() => this.comando(linha));
      });
    }
    $("passo").addEventListener("click", () => this.anda(1));
    $("pula").addEventListener("click", () => this.anda(this.passos.length));
    $("toca").addEventListener("click", () => this.toca());
    $("para").addEventListener("click", () => this.para());
    $("resto").addEventListener("click", () => this.correResto());
    // A new speed holds from the next move on, during Play too.
    $("velocidade").addEventListener("input", () => {
      this.falaVelocidade();
      if (this.relogio) this.agenda(this.relogioFaz);
    });
    $("resposta").addEventListener("scroll", () => { this.respostaRolada = $("resposta").scrollTop > 0; });
    // The box's size as last laid out, to tell without laying the page out
    // again whether the tree fits in it.
    // The tree's box no taller than the window less the controls and the
    // words above it: with the section at the top of the window, the
    // words of a move and the moving node are in one view.
    const ajusta = () => {
      const caixa = $("caixa-arvore");
      const acima = ["titulo-arvore", "passos", "porque"].reduce((t, i) => t + $(i).offsetHeight, 0);
      const altura = Math.max(innerHeight * 0.4, innerHeight - acima - 32);
      caixa.style.maxHeight = `${altura}px`;
      // The width the tree has without the overview beside it: the
      // overview comes only for a tree wider than that, and never takes
      // the width a whole tree needs.
      const vista = caixa.parentNode, visao = $("visao"), estilo = getComputedStyle(vista);
      const aoLado = !visao.hasAttribute("hidden") && estilo.flexDirection !== "column";
      const largura = caixa.clientWidth +
        (aoLado ? visao.getBoundingClientRect().width + (parseFloat(estilo.columnGap) || 0) : 0);
      this.caixa = { largura, altura };
      this.desenho = null;
      this.mostra();
    };
    const observador = new ResizeObserver(ajusta);
    for (const id of ["caixa-arvore", "passos"]) observador.observe($(id));
    addEventListener("resize", ajusta);
    $("caixa-arvore").addEventListener("scroll", () =>
      mostraJanela($("visao"), $("caixa-arvore"), this.medidaDaVisao));
    $("visao").addEventListener("click", (ev) => {
      const r = $("visao").getBoundingClientRect(), caixa = $("caixa-arvore");
      caixa.scrollLeft = ((ev.clientX - r.left) / r.width) * caixa.scrollWidth - caixa.clientWidth / 2;
      caixa.scrollTop = ((ev.clientY - r.top) / r.height) * caixa.scrollHeight - caixa.clientHeight / 2;
    });
  }

  curta(verbo, prioridade, nome) {
    return verbo === "remove" ? `remove ${nome}` : `${verbo} ${prioridade} ${nome}`;
  }

  emRoteiro() { return this.modo !== ""; }

  // What a user asks while a script runs is done after it, in order: the
  // rest of the script is run at once, and then this.
  enfileira(acao) {
    if (!this.emRoteiro()) return acao();
    this.depois.push(acao);
    this.correResto();
  }

  // A script: each line run in turn, each change's moves played before
  // the next line runs, or at once when motion is reduced.
  roda(texto) {
    this.enfileira(() => {
      this.roteiro = Array.isArray(texto) ? texto : linhasDe(texto);
      this.resposta = { saida: "", erros: "", cortadas: 0, refaz: true };
      this.modo = this.menosMovimento() ? "corrido" : "tocando";
      document.body.dataset.roteiro = "1";
      this.mostraResposta("", "", "", false);
      this.continua();
    });
  }

  continua() {
    if (this.modo === "corrido") this.fatia();
    else if (this.modo === "tocando") this.segue();
  }

  // The next slice of a script played: lines up to one whose change has
  // moves to play, which then plays, or a slice's worth of lines.
  segue() {
    for (let n = 0; this.roteiro.length; n++) {
      if (n === LINHAS_POR_FATIA) return this.proximaFatia(() => this.segue());
      this.linhaDoRoteiro(true);
      if (this.modo !== "tocando") return;
      if (this.passos.length) {
        this.mostraRespostaDoRoteiro();
        return this.tocaMudanca();
      }
    }
    this.terminaRoteiro("");
  }

  // A slice of a script run at once: lines run and nothing drawn until
  // the slice ends.
  fatia() {
    for (let n = 0; n < LINHAS_POR_FATIA && this.roteiro.length; n++) {
      this.linhaDoRoteiro(false);
      if (this.modo !== "corrido") return;
    }
    if (!this.roteiro.length) return this.terminaRoteiro("");
    this.proximaFatia(() => this.fatia());
  }

  // The script's answer so far: what came since it was last shown is
  // added to it, unless its oldest lines gave way.
  mostraRespostaDoRoteiro() {
    const r = this.resposta, aviso = this.avisoDoRoteiro();
    if (this.modo === "corrido") {
      // Run at once, the box shows the answer's latest lines, as many as
      // a glance takes in: the whole of it comes when the script ends or
      // is paused, once, rather than laid out again at every slice.
      const cauda = (t) => (t.length <= CAUDA_DA_RESPOSTA ? t : t.slice(t.indexOf("\n", t.length - CAUDA_DA_RESPOSTA) + 1));
      poe(this.$("saida"), isola(cauda(r.saida)));
      poe(this.$("recusa"), isola(cauda(r.erros)));
      this.$("aviso").textContent = aviso;
      this.$("resposta").hidden = !(r.saida || r.erros || aviso);
      // Scrolled to its end as the frame is drawn, which lays the page
      // out once, not once more here.
      requestAnimationFrame(() => { this.$("resposta").scrollTop = this.$("resposta").scrollHeight; });
      r.refaz = true;
    } else if (r.refaz) {
      r.refaz = false;
      this.mostraResposta(r.saida, r.erros, aviso, false);
    } else {
      // Each slice's lines in a block of their own: the lines shown
      // before are not laid out again.
      for (const [id, campo] of [["saida", "saida"], ["recusa", "erros"]]) {
        const novo = r[campo].slice(r.vistos[campo]);
        if (!novo) continue;
        const bloco = document.createElement("span");
        bloco.className = "bloco";
        poe(bloco, isola(novo));
        this.$(id).append(bloco);
      }
      this.$("aviso").textContent = aviso;
      this.$("resposta").hidden = !(r.saida || r.erros || aviso);
      this.$("resposta").scrollTop = this.$("resposta").scrollHeight;
    }
    r.vistos = { saida: r.saida.length, erros: r.erros.length };
  }

  proximaFatia(faz) {
    this.mostraRespostaDoRoteiro();
    this.mostra();
    this.marcaFatia = setTimeout(faz, 0);
  }

  avisoDoRoteiro() {
    const partes = [];
    if (this.roteiro.length) partes.push(`Running the script: ${linhas(this.roteiro.length)} left.`);
    if (this.resposta.cortadas) {
      partes.push(`The first ${linhas(this.resposta.cortadas)} of its answer are not shown.`);
    }
    return partes.join(" ");
  }

  linhaDoRoteiro(anima) {
    const linha = this.roteiro.shift();
    const feito = typeof linha === "function" ? linha() : this.comando(linha, anima, false);
    if (feito.saiu) {
      const deixadas = this.roteiro.length;
      this.terminaRoteiro(`${SAI} The ${linhas(deixadas)} after it in the script ` +
        `${deixadas === 1 ? "was" : "were"} not run.`);
    }
  }

  // The script's answer: every line's output and refusals, as fila_triagem
  // prints them; past MAIOR_RESPOSTA, the oldest half gives way.
  juntaResposta(saida, erros) {
    const r = this.resposta;
    r.saida += saida;
    r.erros += erros;
    for (const campo of ["saida", "erros"]) {
      if (r[campo].length <= MAIOR_RESPOSTA) continue;
      const corte = r[campo].indexOf("\n", r[campo].length - MAIOR_RESPOSTA / 2) + 1;
      r.cortadas += linhasDe(r[campo].slice(0, corte)).length;
      r[campo] = r[campo].slice(corte);
      r.refaz = true;
    }
  }

  terminaRoteiro(aviso) {
    clearTimeout(this.marcaFatia);
    this.paraRelogio();
    this.roteiro = [];
    this.modo = "";
    document.body.dataset.roteiro = "";
    const r = this.resposta;
    this.mostraResposta(r.saida, r.erros, [aviso, this.avisoDoRoteiro()].filter(Boolean).join(" "));
    this.mostra();
    while (this.depois.length && !this.emRoteiro()) this.depois.shift()();
    if (this.depois.length) this.correResto();
  }

  // The rest of a script at once: the change shown goes to its last move,
  // and the lines left run unanimated, a slice at a time.
  correResto() {
    if (!this.emRoteiro() || this.modo === "corrido") return;
    this.paraRelogio();
    this.passo = this.passos.length - 1;
    this.modo = "corrido";
    this.fatia();
  }

  // Stop: the lines left in the script are not run.
  para() {
    if (!this.emRoteiro()) return;
    const deixadas = this.roteiro.length;
    this.passo = this.passos.length - 1;
    this.terminaRoteiro(`Stopped: the ${linhas(deixadas)} left in the script ` +
      `${deixadas === 1 ? "was" : "were"} not run.`);
  }

  menosMovimento() { return matchMedia("(prefers-reduced-motion: reduce)").matches; }

  // A new state after the line run, which drops the states ahead of it.
  acrescenta(linha, saida, erros) {
    this.historia.length = this.atual;
    const h = { linha, saida, erros, numero: this.linhas };
    this.historia.push(h);
    this.atual++;
    if (this.atual % ESTADOS_POR_PONTO === 0) h.ponto = this.console.ponto();
  }

  novaFila() {
    this.passos = [];
    this.palavras = [];
    this.mostraResposta("", "", "");
    if (this.console.array().length === 0) return this.mostra();
    // Numbered as the removes that a saved script holds it as.
    const remocoes = this.cenario.remocoes();
    this.linhas += remocoes.length;
    this.console.recomeca(this.linhas + 1);
    this.acrescenta(null, "", "");
    this.historia[this.atual - 1].remocoes = remocoes;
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
      `rebuilt the queue by replaying ${linhas(n)}.`);
    for (const e of document.querySelectorAll("input, button")) e.disabled = false;
    if (document.activeElement === document.body) this.$("comando").focus();
  }

  // The console of state indice, rebuilt from the last state before it that
  // was kept or emptied, with the next line numbered as it would have
  // been; how many lines it took.
  reconstroi(indice) {
    let desde = indice;
    while (desde > 0 && this.historia[desde - 1].linha !== null && !this.historia[desde - 1].ponto) desde--;
    const ponto = desde > 0 ? this.historia[desde - 1].ponto : this.base;
    const partes = (ponto ? [ponto] : []).concat(this.historia.slice(desde, indice).map((h) => h.linha));
    const n = (ponto ? ponto.reduce((c, b) => c + (b === 10), 0) : 0) + indice - desde;
    this.console.recomeca(this.linhas + 1 - n);
    if (partes.length) {
      const juntas = new Uint8Array(partes.reduce((t, l) => t + l.length, 0));
      let onde = 0;
      for (const l of partes) { juntas.set(l, onde); onde += l.length; }
      this.console.roda(juntas);
    }
    return n;
  }

  // anuncia: say it to screen readers now; a script says its answer once,
  // when it ends.
  mostraResposta(saida, erros, aviso, anuncia = true) {
    poe(this.$("saida"), isola(saida));
    poe(this.$("recusa"), isola(erros));
    this.$("aviso").textContent = aviso;
    const curto = aviso ? (aviso + " " + resumo(saida, erros)) : resumo(saida, erros);
    this.$("resumo").textContent = curto;
    if (anuncia) this.$("anuncio").textContent = aviso || resumo(saida, erros);
    this.$("resposta").hidden = !(saida || erros || aviso);
    // A script's answer shows its latest lines; a new answer its first,
    // which the box shows unless it was scrolled.
    if (this.emRoteiro()) this.$("resposta").scrollTop = this.$("resposta").scrollHeight;
    else if (this.respostaRolada) this.$("resposta").scrollTop = 0;
  }

  // The line's bytes as the module is given them: a line longer than the
  // console takes is cut two bytes past its limit, where it is still too
  // long, even less a CR before its end; the console refuses it all the
  // same, and numbers it, and the whole of it never has to fit in the
  // module's memory.
  bytesDaLinha(texto) {
    const linha = typeof texto === "string" ? new TextEncoder().encode(texto) : texto;
    const corte = Math.min(linha.length, MAIOR_LINHA + 2);
    const bytes = new Uint8Array(corte + 1);
    bytes.set(linha.subarray(0, corte));
    bytes[corte] = 10;
    return bytes;
  }

  // desenha: draw the state now; a script run at once draws once a slice.
  comando(texto, anima = true, desenha = true) {
    // A line of a script run at once needs of the queue only its size,
    // and whether it changed, which the module tells: the array is read
    // for a change to be played or drawn.
    const antes = anima || desenha ? this.console.array() : null;
    const tamanhoAntes = antes ? antes.length : this.console.tamanho();
    const bytes = this.bytesDaLinha(texto);
    this.linhas++;
    const feito = this.rodaSeguro(bytes);
    if (!feito) {
      this.passos = [];
      this.paraRelogio();
      this.mostra();
      return { saiu: false };
    }
    const depois = antes ? this.console.array() : null;
    const tamanhoDepois = depois ? depois.length : this.console.tamanho();
    const saida = UTF8.decode(feito.saida), erros = UTF8.decode(feito.erros);
    // A script's lines are drawn by the script, once a slice or a change.
    if (this.emRoteiro()) {
      this.juntaResposta(saida, erros);
    } else {
      this.resposta = { saida, erros, cortadas: 0 };
      this.mostraResposta(saida, erros, feito.saiu ? SAI : "");
    }
    // A state is a queue: a line that changes nothing, refused or not, makes none.
    if (this.console.mudou()) {
      this.acrescenta(bytes, saida, erros);
      this.custo.anota(this.historia[this.atual - 1], tamanhoAntes, tamanhoDepois, feito.passos);
    } else {
      this.cenario.anota(bytes, erros !== "", feito.saiu);
    }
    const estados = anima ? estadosDosPassos(antes, depois, feito.passos) : null;
    this.passos = estados && estados.length > 1 ? estados : [];
    this.ultimosPassos = feito.passos;
    this.linhaDosPassos = typeof texto === "string" ? texto : UTF8.decode(texto);
    this.palavras = estados ? estados[estados.length - 1].palavras : [];
    this.passo = 0;
    this.paraRelogio();
    if (desenha) this.mostra();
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
    this.palavras = [];
    this.paraRelogio();
    this.mostra();
    this.$("anuncio").textContent = `State ${this.atual} of ${this.historia.length}. ` + this.$("resumo").textContent;
  }

  // tocando: the move comes from Play's clock, which goes on to the next;
  // a move a person asks for is announced, moves that play are not, but
  // the last.
  anda(n, tocando = false) {
    if (this.passos.length < 2) return;
    this.passo = Math.min(this.passos.length - 1, this.passo + n);
    const fim = this.passo >= this.passos.length - 1;
    if (fim) {
      this.paraRelogio();
      if (this.modo === "tocando") this.agenda(() => this.segue());
    } else if (tocando) {
      this.agenda(() => this.anda(1, true));
    }
    this.mostra();
    if (!this.emRoteiro() && (!tocando || fim)) {
      this.$("anuncio").textContent = `Move ${this.passo} of ${this.passos.length - 1}. ` +
        textoDe(this.passos[this.passo].palavras) + this.fonte.falado();
    }
  }

  intervalo() { return 1100 - 100 * Number(this.$("velocidade").value); }

  falaVelocidade() {
    this.$("velocidade").setAttribute("aria-valuetext", `${this.intervalo() / 1000} seconds a move`);
  }

  agenda(faz) {
    clearTimeout(this.relogio);
    this.relogioFaz = faz;
    this.relogio = setTimeout(() => { this.relogio = null; faz(); }, this.intervalo());
  }

  paraRelogio() {
    clearTimeout(this.relogio);
    this.relogio = null;
  }

  tocaMudanca() {
    this.agenda(() => this.anda(1, true));
    this.mostra();
  }

  // Play and Pause: during a script, the whole script; else the change shown.
  toca() {
    if (this.emRoteiro()) {
      if (this.modo === "pausado") {
        this.modo = this.retoma;
        if (this.modo === "tocando" && this.passo < this.passos.length - 1) this.tocaMudanca();
        else this.continua();
      } else {
        this.retoma = this.modo;
        this.modo = "pausado";
        this.paraRelogio();
        clearTimeout(this.marcaFatia);
        // Paused, the answer so far is shown whole.
        this.mostraRespostaDoRoteiro();
      }
      return this.mostra();
    }
    if (this.relogio) {
      this.paraRelogio();
      return this.mostra();
    }
    // Asked for reduced motion, the system gets the last move at once.
    if (this.menosMovimento()) return this.anda(this.passos.length);
    if (this.passo >= this.passos.length - 1) this.passo = 0;
    this.tocaMudanca();
  }

  // The state shown: a step of the last change, or the queue as it is.
  mostrado() {
    if (this.passos.length > 1) return this.passos[this.passo];
    return { array: this.console.array(), movendo: -1, caminho: [], palavras: this.palavras || [] };
  }

  mostra() {
    const $ = this.$;
    // The module that trapped is not asked anything until one replaces it.
    if (this.esperando) {
      for (const e of document.querySelectorAll("input, button")) e.disabled = true;
      return;
    }
    const focado = document.activeElement;
    const { array, movendo, caminho, palavras } = this.mostrado();
    // A listing changes nothing drawn: the drawing is kept.
    const desenho = movendo + "\n" + array.map((e) => e.chave).join("\n");
    if (desenho !== this.desenho) {
      this.desenho = desenho;
      const geo = desenhaArvore($("arvore"), array, movendo);
      this.medidaDaVisao = desenhaVisao($("visao"), array.length, geo, caminho, movendo);
      const caixa = $("caixa-arvore");
      // An SVG element has no hidden property: the attribute it is.
      if (this.caixa) {
        $("visao").toggleAttribute("hidden",
          !(geo.largura > this.caixa.largura || geo.alturaTotal > this.caixa.altura));
      }
      // The box is scrolled to the moving node, and the overview's frame
      // read from it, just before the next frame is painted: doing it now
      // would lay the page out once more for each move.
      this.centra = movendo;
      if (!this.quadroMarcado) {
        this.quadroMarcado = requestAnimationFrame(() => {
          this.quadroMarcado = 0;
          if (this.centra >= 0) mostraNaCaixa(caixa, $("arvore"), this.centra);
          mostraJanela($("visao"), caixa, this.medidaDaVisao);
        });
      }
      desenhaArray($("array"), array, movendo);
      // The patients in the array, not its places, which a learner would
      // take for patients.
      const n = array.length;
      $("titulo-array").textContent =
        `The array: ${n || "no"} ${n === 1 ? "patient" : "patients"} in its ${CAPACIDADE} places`;
      const fila = this.console.array().map((e) => e.chave).join("\n");
      if (fila !== this.fila) {
        this.fila = fila;
        poe($("ordem"), isola(this.console.emOrdem()));
        poe($("arvore-texto"), isola(this.console.arvore()));
        $("ordem").tabIndex = fila ? 0 : -1;
      }
      poe($("arvore-descricao"), array.length === 0 ? ["The queue is empty."]
        : [`${array.length} ${array.length === 1 ? "entry" : "entries"} on ` +
           `${Math.floor(Math.log2(array.length)) + 1} ` +
           `${array.length === 1 ? "level" : "levels"}; the front is `, ...rotulo(0, array[0]), ".",
           ...(movendo >= 0 ? [" Moving: ", ...rotulo(movendo, array[movendo]), "."] : [])]);
    }
    const moves = this.passos.length > 1;
    const noFim = this.passo >= this.passos.length - 1;
    $("passo").disabled = $("pula").disabled = !moves || noFim;
    $("toca").disabled = !moves && !this.emRoteiro();
    $("toca").textContent = this.modo === "tocando" || this.modo === "corrido" ||
      (!this.emRoteiro() && this.relogio) ? "Pause" : "Play";
    $("para").disabled = !this.emRoteiro();
    $("resto").disabled = !this.emRoteiro() || this.modo === "corrido";
    $("onde").textContent = moves ? `move ${this.passo} of ${this.passos.length - 1}` : "";
    poe($("porque"), palavras);
    this.fonte.mostra(this);
    $("volta").disabled = this.atual === 0;
    $("avanca").disabled = this.atual === this.historia.length;
    $("estado").textContent = `state ${this.atual} of ${this.historia.length}`;
    this.pratica.mostra();
    this.custo.mostra();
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
    const relatos = () => (this.ultimosPassos || []).map((p) => [p.tipo, p.a, p.b, p.prioA, p.prioB, p.linha]);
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
      palavras: () => this.passos.map((s) => textoDe(s.palavras)),
      relatos,
      passosDoModulo: () => relatos().map((r) => r.slice(0, 5)),
      // The lines of the comparisons the module evaluated in the last command.
      comparacoes: () => {
        const m = this.console.m, inicio = m._pagina_comparacoes() >> 2;
        return [...m.HEAP32.subarray(inicio, inicio + Math.min(m._pagina_total_comparacoes(), MAXIMO_DE_PASSOS))];
      },
      funcoes: () => this.fonte.funcoes.map((f) => [f.nome, f.inicio, f.fim]),
      memoria: () => this.console.memoria(),
      armaFalha: () => { this.console.falhaArmada = true; },
      temReserva: () => Boolean(this.reserva),
      pagina: this,
    };
  }
}

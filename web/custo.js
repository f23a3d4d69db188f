// SPDX-License-Identifier: MIT
// What each change cost: its comparisons and moves, counted from the
// module's own reports of it, against ⌊log₂ n⌋ for the tree it walked,
// and a chart of the changes on the way to the state shown.
"use strict";

// The chart and its table hold the latest so many changes on the way to
// the state shown: a history of thousands would be a blot, and a redraw
// of thousands of points at each command.
const PONTOS_NO_GRAFICO = 200;

// The levels below the root of a tree of n entries, ⌊log₂ n⌋, in integers.
const niveis = (n) => (n > 0 ? 31 - Math.clz32(n) : 0);

// A change's cost from the module's reports of it: the comparisons of the
// entry with its parent, of two children with each other and of the entry
// with the larger child, and the moves, each an entry shifted one level.
// antes and depois: the queue's size before and after it, which tell an
// insertion, a removal and an alteration apart; n is the size after it.
function custoDosRelatos(relatos, antes, depois) {
  const c = { tipo: depois > antes ? "insercao" : depois < antes ? "remocao" : "alteracao", n: depois,
              pai: 0, filhos: 0, filho: 0, movimentos: 0, rumo: "" };
  for (const p of relatos) {
    if (p.tipo === RELATO.sobe || p.tipo === RELATO.fica_sob_pai) c.pai++;
    else if (p.tipo === RELATO.escolhe_filho) c.filhos++;
    else if (p.tipo === RELATO.desce || p.tipo === RELATO.fica_sobre_filho) c.filho++;
    if (p.tipo === RELATO.sobe || p.tipo === RELATO.desce) c.movimentos++;
    if (p.tipo === RELATO.inicio_subida) c.rumo = "sobe";
    else if (p.tipo === RELATO.inicio_descida) c.rumo = "desce";
  }
  return c;
}

const comparacoes = (c) => c.pai + c.filhos + c.filho;
const NOMES_DOS_TIPOS = { insercao: "insertion", remocao: "removal", alteracao: "alteration" };

// The words for a state's cost: the change that led to it, or why none is
// counted.
function palavrasDoCusto(h) {
  if (!h) return "No change yet: each change's comparisons and moves are counted here.";
  if (h.linha === null) return "The queue was emptied: no comparison.";
  const c = h.custo;
  if (!c) return "This change's count was not kept when the page was opened again.";
  if (c.relatos !== undefined) {
    return `This change made ${c.relatos} reports, more than the ${MAXIMO_DE_RELATOS} the page keeps: ` +
      "its count would be wrong, and is not shown.";
  }
  const total = comparacoes(c);
  const partes = [[c.pai, "with a parent"], [c.filhos, "of two children"], [c.filho, "with the larger child"]]
    .filter(([k]) => k > 0).map(([k, s]) => `${k} ${s}`);
  const limite = c.n === 0 ? "the queue is empty after it, and nothing walked"
    : `⌊log₂ ${c.n}⌋ = ${niveis(c.n)}` +
      (c.rumo === "desce"
        ? `, and 2⌊log₂ ${c.n}⌋ = ${2 * niveis(c.n)} for a sink, which compares twice a level` : "");
  return `The ${NOMES_DOS_TIPOS[c.tipo]} that led here, at n = ${c.n}: ` +
    `${vezes(total, "comparison", "comparisons")}${partes.length ? ` (${partes.join(", ")})` : ""}, ` +
    `${vezes(c.movimentos, "move", "moves")}; ${limite}.`;
}

// The mark of a change's kind, centred on 0 0 with a radius r: a circle,
// a triangle with its point up, a square on its corner, told apart
// without their colour, each about as large as the circle.
function marca(tipo, r, pai_) {
  if (tipo === "insercao") return elemento("circle", { r }, pai_);
  const pontos = tipo === "remocao"
    ? [[0, -1.2 * r], [1.04 * r, 0.6 * r], [-1.04 * r, 0.6 * r]]
    : [[0, -1.1 * r], [1.1 * r, 0], [0, 1.1 * r], [-1.1 * r, 0]];
  return elemento("polygon", { points: pontos.map((p) => p.join(",")).join(" ") }, pai_);
}

// Text widths in the chart's fonts, measured on a canvas without laying
// the page out; each kind of text's font is read once for a size of the
// body text, as asking for a style at every drawing would have the page
// worked out again.
const reguaDoGrafico = document.createElement("canvas").getContext("2d");
const fontesDoGrafico = new Map();
function largurasDoTexto(modelo, textos, em) {
  const chave = `${modelo.getAttribute("class")} ${em}`;
  if (!fontesDoGrafico.has(chave)) {
    const e = getComputedStyle(modelo);
    fontesDoGrafico.set(chave, `${e.fontWeight} ${e.fontSize} ${e.fontFamily}`);
  }
  reguaDoGrafico.font = fontesDoGrafico.get(chave);
  return textos.map((t) => reguaDoGrafico.measureText(t).width);
}

// The kinds in the order their marks stand, from the top, when changes
// of several kinds share one place.
const ORDEM_DOS_TIPOS = ["insercao", "remocao", "alteracao"];

// The chart, largura CSS pixels wide at the body text's size em: each
// place of a change (its n and its comparisons) a mark for each kind of
// change there, the one of the state shown ringed, and beside a mark of
// several changes how many; the two bounds as steps, ⌊log₂ n⌋ solid and
// 2⌊log₂ n⌋ dashed, named in a key above the plot, where no mark can
// cover the names. Across, n up to the next power of two that holds
// every point (at most the queue's capacity), where the steps rise; up,
// as far as the higher bound or the highest point.
function desenhaGrafico(svg, pontos, largura, em) {
  svg.replaceChildren();
  const r = 0.4 * em;
  const rotuloC = elemento("text", { class: "titulo", x: 0, y: 0.9 * em }, svg);
  rotuloC.textContent = "comparisons";
  // The key: a piece of each line and its name, right-aligned on the row
  // of the title while they fit beside it, on rows of their own below
  // otherwise.
  const chave = [[1, "limite", "⌊log₂ n⌋"], [2, "limite dobro", "2⌊log₂ n⌋"]];
  const nomes = chave.map(([, , nome]) => {
    const t = elemento("text", { class: "nome-limite", "text-anchor": "end" }, svg);
    t.textContent = nome;
    return t;
  });
  const amostra = 1.6 * em, entre = 0.3 * em, separa = em;
  const [larguraDoTitulo] = largurasDoTexto(rotuloC, [rotuloC.textContent], em);
  const itens = largurasDoTexto(nomes[0], chave.map(([, , nome]) => nome), em).map((w) => amostra + entre + w);
  const todos = itens.reduce((t, w) => t + w, 0) + separa * (itens.length - 1);
  const filas = larguraDoTitulo + separa + todos <= largura ? [[0, 1]]
    : todos <= largura ? [[], [0, 1]] : [[], [0], [1]];
  filas.forEach((fila_, k) => {
    const y = 0.9 * em + k * 1.3 * em;
    let fim_ = largura;
    for (const i of [...fila_].reverse()) {
      const inicio = fim_ - itens[i];
      nomes[i].setAttribute("x", fim_);
      nomes[i].setAttribute("y", y);
      elemento("line", { class: chave[i][1], x1: inicio, x2: inicio + amostra, y1: y - 0.35 * em, y2: y - 0.35 * em },
               svg);
      fim_ = inicio - separa;
    }
  });
  const mais = (filas.length - 1) * 1.3 * em;
  const altura = Math.round(18 * em + mais);
  const esquerda = 2.5 * em, direita = 0.75 * em, baixo = 3 * em;
  const topo = 1.4 * em + mais + 1.5 * r;
  let nMax = 4;
  for (const p of pontos) while (nMax < p.n) nMax *= 2;
  nMax = Math.max(Math.min(nMax, CAPACIDADE), ...pontos.map((p) => p.n));
  const cMax = Math.max(2 * niveis(nMax), ...pontos.map((p) => p.c));
  const x = (n) => esquerda + (n / nMax) * (largura - esquerda - direita);
  const y = (c) => topo + (1 - c / cMax) * (altura - topo - baixo);
  for (const [k, v] of [["viewBox", `0 0 ${largura} ${altura}`], ["width", largura], ["height", altura]])
    svg.setAttribute(k, v);
  // Across, 0, the end, and the powers of two between that have room.
  const marcasN = [0];
  for (let n = 1; n < nMax; n *= 2) {
    const longe = (m) => Math.abs(x(n) - x(m)) >= 2.2 * em;
    if (longe(marcasN[marcasN.length - 1]) && longe(nMax)) marcasN.push(n);
  }
  marcasN.push(nMax);
  for (const n of marcasN) {
    const t = elemento("text", { x: x(n), y: altura - 1.6 * em, "text-anchor": "middle", "data-n": n }, svg);
    t.textContent = String(n);
  }
  const entreMarcas = cMax > 8 ? 2 : 1;
  for (let c = 0; c <= cMax; c += entreMarcas) {
    elemento("line", { class: "marca", x1: x(0), x2: x(nMax), y1: y(c), y2: y(c), "data-c": c }, svg);
    const t = elemento("text", { x: esquerda - 0.4 * em, y: y(c) + 0.35 * em, "text-anchor": "end", "data-c": c },
                       svg);
    t.textContent = String(c);
  }
  elemento("line", { class: "eixo", x1: x(0), x2: x(nMax), y1: y(0), y2: y(0) }, svg);
  elemento("line", { class: "eixo", x1: x(0), x2: x(0), y1: y(0), y2: y(cMax) }, svg);
  const rotuloN = elemento("text", { class: "titulo", x: (x(0) + x(nMax)) / 2, y: altura - 0.3 * em,
                                     "text-anchor": "middle" }, svg);
  rotuloN.textContent = "n, the entries after the change";
  for (const [fator, classe] of chave) {
    const degraus = [];
    for (let n = 1; n <= nMax; n *= 2) {
      if (n > 1) degraus.push([x(n), y(fator * (niveis(n) - 1))]);
      degraus.push([x(n), y(fator * niveis(n))]);
    }
    degraus.push([x(nMax), y(fator * niveis(nMax))]);
    elemento("polyline", { class: classe, "data-vezes": fator,
                           points: degraus.map((p) => p.join(",")).join(" ") }, svg);
  }
  // The changes by place, and at each place by kind: a mark for each kind
  // there, standing for every change of that kind there. Marks of several
  // kinds at one place stand one above the other, a fraction of a
  // comparison apart: the places beside them across are one n away,
  // nearer than a mark is wide, and those above and below a whole
  // comparison.
  const lugares = new Map();
  for (const p of pontos) {
    const chave_ = `${p.n} ${p.c}`;
    if (!lugares.has(chave_)) lugares.set(chave_, new Map());
    const tipos = lugares.get(chave_);
    if (!tipos.has(p.tipo)) tipos.set(p.tipo, []);
    tipos.get(p.tipo).push(p);
  }
  const quantas = [];
  for (const tipos of lugares.values()) {
    const presentes = ORDEM_DOS_TIPOS.filter((t) => tipos.has(t));
    presentes.forEach((tipo, i) => {
      const grupo = tipos.get(tipo), [primeiro] = grupo;
      const dy = (i - (presentes.length - 1) / 2) * 0.9 * r;
      const g = elemento("g", { class: "ponto " + tipo, transform: `translate(${x(primeiro.n)} ${y(primeiro.c)})`,
                                "data-estados": grupo.map((p) => p.estado).join(" "), "data-n": primeiro.n,
                                "data-comparacoes": primeiro.c }, svg);
      const forma = marca(tipo, r, g);
      if (dy) forma.setAttribute("transform", `translate(0 ${dy})`);
      const atual = grupo.find((p) => p.atual);
      if (atual) elemento("circle", { class: "atual", r: 1.6 * r, cx: 0, cy: dy, "data-estado": atual.estado }, g);
      if (grupo.length > 1) quantas.push([x(primeiro.n), y(primeiro.c) + dy, String(grupo.length)]);
    });
  }
  // How many changes a mark stands for, over every mark, beside it: on
  // its right, or on its left where the chart ends.
  if (quantas.length) {
    const camada = elemento("g", { class: "quantas" }, svg);
    for (const [qx, qy, texto] of quantas) {
      const t = elemento("text", { class: "quantas", y: qy + 0.35 * em }, camada);
      t.textContent = texto;
      const [w] = largurasDoTexto(t, [texto], em);
      const direita_ = qx + 1.5 * r + w <= largura;
      t.setAttribute("x", direita_ ? qx + 1.5 * r : qx - 1.5 * r);
      t.setAttribute("text-anchor", direita_ ? "start" : "end");
    }
  }
}

class Custo {
  constructor(pagina) {
    this.pagina = pagina;
    // Bumped at each new cost, so that the chart is drawn again only when
    // what it shows has changed.
    this.geracao = 0;
    this.desenhado = null;
    pagina.$("custo-limite").textContent = String(PONTOS_NO_GRAFICO);
    // The box's width and the body text's size, as each layout leaves
    // them: read here, a drawing never has the page laid out to learn them.
    this.medida = null;
    new ResizeObserver(([entrada]) => {
      this.medida = { largura: Math.floor(entrada.contentRect.width),
                      em: parseFloat(getComputedStyle(entrada.target).fontSize) };
      this.mostra();
    }).observe(pagina.$("caixa-grafico"));
    pagina.$("custo-detalhes").addEventListener("toggle", () => { this.desenhado = null; this.mostra(); });
  }

  // Each state's cost, as the session keeps it.
  guarda() { return campoDosEstados(this.pagina, "custo"); }
  retoma(custos) { poeCampoNosEstados(this.pagina, "custo", custos); }

  // The cost of the change that made state h, from the module's reports of
  // it; a change whose reports were more than the page keeps has only
  // their number, and no count.
  anota(h, antes, depois, relatos) {
    this.geracao++;
    h.custo = relatos ? custoDosRelatos(relatos, antes, depois)
      : { tipo: custoDosRelatos([], antes, depois).tipo, n: depois,
          relatos: this.pagina.console.m._pagina_total_relatos() };
  }

  // The latest changes on the way to the state shown, as many as the
  // chart holds, each with its state; the state shown's own is left out
  // while practice asks about it, as it would give the answers away.
  mudancas(oculto) {
    const p = this.pagina, mudancas = [];
    for (let i = p.atual; i > 0 && mudancas.length < PONTOS_NO_GRAFICO; i--) {
      const c = p.historia[i - 1].custo;
      if (!c || (oculto && i === p.atual)) continue;
      mudancas.push(c.relatos !== undefined ? { estado: i, tipo: c.tipo, n: c.n, relatos: c.relatos }
        : { estado: i, tipo: c.tipo, n: c.n, c: comparacoes(c), movimentos: c.movimentos, atual: i === p.atual });
    }
    return mudancas.reverse();
  }

  // The line at once; the chart just before the next frame is painted, so
  // that the commands of a script run at once draw it once.
  mostra() {
    const p = this.pagina;
    p.$("custo-mudanca").textContent = p.pratica.pendente()
      ? "The cost of this change is shown when its practice is over."
      : palavrasDoCusto(p.historia[p.atual - 1]);
    if (!this.quadroMarcado) {
      this.quadroMarcado = requestAnimationFrame(() => {
        this.quadroMarcado = 0;
        this.desenha();
      });
    }
  }

  desenha() {
    const p = this.pagina, $ = p.$;
    const oculto = p.pratica.pendente();
    const caixa = $("caixa-grafico");
    const { largura, em } = this.medida ||
      { largura: Math.floor(caixa.clientWidth), em: parseFloat(getComputedStyle(caixa).fontSize) };
    const chave = `${p.atual} ${p.historia.length} ${this.geracao} ${largura} ${oculto}`;
    if (chave === this.desenhado) return;
    this.desenhado = chave;
    const mudancas = this.mudancas(oculto);
    const pontos = mudancas.filter((q) => q.relatos === undefined);
    desenhaGrafico($("grafico"), pontos, largura, em);
    const sob = (fator) => pontos.filter((q) => q.c <= fator * niveis(q.n)).length;
    const tipos = Object.entries(NOMES_DOS_TIPOS).map(([t, nome]) =>
      vezes(pontos.filter((q) => q.tipo === t).length, nome, nome + "s"));
    const fora = mudancas.length - pontos.length;
    $("custo-resumo").textContent = (pontos.length === 0 ? "No change counted on the way to this state."
      : `${vezes(pontos.length, "change", "changes")} on the chart (${tipos.join(", ")}): ` +
        `${sob(1)} at or under the ⌊log₂ n⌋ line, ${sob(2)} at or under 2⌊log₂ n⌋.`) +
      (fora ? ` ${vezes(fora, "change made", "changes made")} more reports than the page keeps, and ` +
              `${fora === 1 ? "is" : "are"} left out.` : "");
    // The table, only while it is open: thousands of rows for nobody would
    // cost each command its time. Opened, it is written anew.
    if ($("custo-detalhes").open) this.tabela(mudancas);
  }

  tabela(mudancas) {
    const t = this.pagina.$("custo-tabela");
    const linha = (celula, textos) => {
      const tr = document.createElement("tr");
      for (const texto of textos) {
        const c = document.createElement(celula);
        c.textContent = texto;
        if (celula === "th") c.scope = "col";
        tr.appendChild(c);
      }
      return tr;
    };
    const corpo = document.createElement("tbody");
    for (const q of mudancas) {
      const contas = q.relatos === undefined ? [q.c, q.movimentos] : ["not known", "not known"];
      corpo.appendChild(linha("td", [q.estado, NOMES_DOS_TIPOS[q.tipo], q.n, ...contas, q.n ? niveis(q.n) : "—"]));
    }
    const cabeca = document.createElement("thead");
    cabeca.appendChild(linha("th", ["State", "Change", "n", "Comparisons", "Moves", "⌊log₂ n⌋"]));
    t.replaceChildren(cabeca, corpo);
  }
}

// SPDX-License-Identifier: MIT
// The page around the console compiled to WebAssembly. Every command goes
// through the console's own loop (pagina_roda); the heap is read through
// consultaPosicao_FilaPrio. What this script adds is only what a page
// needs: history, drawing, and the moves between two arrays.
"use strict";

const LATIN1 = new TextDecoder("latin1");
const UTF8 = new TextDecoder("utf-8");

// The console in the module: one run of lines, and the array it leaves.
class Console {
  constructor(m) {
    this.m = m;
    this.nome = m._malloc(30);
    this.prio = m._malloc(4);
  }
  recomeca() { this.m._pagina_recomeca(); }
  bytes(ponteiro, n) { return this.m.HEAPU8.slice(ponteiro, ponteiro + n); }
  roda(bytes) {
    const m = this.m;
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    m._pagina_roda(p, bytes.length);
    m._free(p);
    return {
      saida: this.bytes(m._pagina_saida(), m._pagina_tamanho_saida()),
      erros: this.bytes(m._pagina_erros(), m._pagina_tamanho_erros()),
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
}

const pai = (k) => (k - 1) >> 1;

// The moves that take array a to array b, one level at a time: the entry
// that moves (inserted at the end, the last one placed in a hole, or one
// whose priority changed) goes along one path, and each entry it passes
// goes one level the other way. Each state is an array; the first is a
// with the moving entry at the path's start, the last is b. Null when the
// two arrays are not one such change apart.
function movimentos(a, b) {
  const n = Math.max(a.length, b.length);
  const mudou = [];
  for (let k = 0; k < n; k++) {
    if (!a[k] || !b[k] || a[k].chave !== b[k].chave) mudou.push(k);
  }
  if (b.length === a.length + 1 && mudou.length === 0) return null;
  if (mudou.length === 0) return b.length < a.length ? [b] : null;
  // Sorted, and each the child of the one before: one path down the tree.
  const caminho = mudou.filter((k) => k < b.length);
  for (let i = 1; i < caminho.length; i++) {
    if (pai(caminho[i]) !== caminho[i - 1]) return null;
  }
  if (caminho.length === 0) return [b];
  const topo = caminho[0], fundo = caminho[caminho.length - 1];
  // Rising: each entry on the path came down from its parent's place.
  const sobe = caminho.slice(1).every((k) => a[pai(k)] && b[k].chave === a[pai(k)].chave);
  // Sinking: each entry on the path came up from its child's place.
  const desce = caminho.slice(1).every((k) => a[k] && b[pai(k)].chave === a[k].chave);
  let movido, inicio, ordem;
  if (sobe) {
    movido = b[topo]; inicio = fundo; ordem = caminho.slice().reverse();
  } else if (desce) {
    movido = b[fundo]; inicio = topo; ordem = caminho;
  } else {
    return null;
  }
  const estado = a.slice(0, b.length);
  while (estado.length < b.length) estado.push(movido);
  estado[inicio] = movido;
  const estados = [estado.slice()];
  for (let i = 1; i < ordem.length; i++) {
    estado[ordem[i - 1]] = estado[ordem[i]];
    estado[ordem[i]] = movido;
    estados.push(estado.slice());
  }
  const ultimo = estados[estados.length - 1];
  if (ultimo.some((e, k) => e.chave !== b[k].chave)) return null;
  return estados.map((s) => ({ array: s, movendo: ordem[estados.indexOf(s)] }));
}

const SVG = "http://www.w3.org/2000/svg";

function elemento(tipo, atributos, pai_) {
  const e = document.createElementNS(SVG, tipo);
  for (const [k, v] of Object.entries(atributos)) e.setAttribute(k, v);
  if (pai_) pai_.appendChild(e);
  return e;
}

function desenhaArvore(svg, array, movendo) {
  svg.replaceChildren();
  const niveis = array.length ? Math.floor(Math.log2(array.length)) + 1 : 1;
  const largura = Math.max(800, 2 ** (niveis - 1) * 110);
  const altura = niveis * 90 + 20;
  svg.setAttribute("viewBox", `0 0 ${largura} ${altura}`);
  const lugar = (k) => {
    const nivel = Math.floor(Math.log2(k + 1));
    const i = k + 1 - 2 ** nivel;
    return [((i + 0.5) / 2 ** nivel) * largura, 40 + nivel * 90];
  };
  for (let k = 1; k < array.length; k++) {
    const [x1, y1] = lugar(pai(k)), [x2, y2] = lugar(k);
    elemento("line", { class: "aresta", x1, y1, x2, y2, "data-pai": pai(k), "data-filho": k }, svg);
  }
  array.forEach((e, k) => {
    const [x, y] = lugar(k);
    const g = elemento("g", { class: "no" + (k === movendo ? " movendo" : ""),
                              "data-posicao": k, "data-prioridade": e.prio,
                              transform: `translate(${x} ${y})` }, svg);
    g.dataset.nome = e.nome;
    elemento("title", {}, g).textContent = `[${k}] ${e.prio} ${e.nome}`;
    elemento("circle", { r: 24 }, g);
    elemento("text", { class: "posicao", y: -30 }, g).textContent = `[${k}]`;
    const p = String(e.prio);
    const prioridade = elemento("text", { class: "prioridade", y: 5 }, g);
    prioridade.textContent = p;
    // A long priority is squeezed to fit its circle.
    if (p.length > 5) {
      prioridade.setAttribute("textLength", 44);
      prioridade.setAttribute("lengthAdjust", "spacingAndGlyphs");
    }
    elemento("text", { class: "nome", y: 42 }, g).textContent = e.nome;
  });
}

function desenhaArray(ol, array, movendo) {
  if (!ol.children.length) {
    for (let k = 0; k < 100; k++) ol.appendChild(document.createElement("li"));
  }
  [...ol.children].forEach((li, k) => {
    const e = array[k];
    li.className = (e ? "" : "vazia") + (k === movendo ? " movendo" : "");
    li.textContent = e ? `${k}: ${e.prio} ${e.nome}` : `${k}`;
    li.title = li.textContent;
  });
}

class Pagina {
  constructor(m) {
    this.console = new Console(m);
    this.console.recomeca();
    // Every state since the page was opened: the lines that lead to it,
    // null meaning a new, empty queue. The queue has no copy: a state is
    // rebuilt by replaying its lines.
    this.historia = [];
    this.atual = 0;
    this.digitadas = [];
    this.naHistoria = 0;
    this.passos = [];
    this.passo = 0;
    this.relogio = null;
    this.$ = (id) => document.getElementById(id);
    this.liga();
    this.mostra();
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
      this.comando(texto);
    });
    $("comando").addEventListener("keydown", (ev) => {
      if (ev.key !== "ArrowUp" && ev.key !== "ArrowDown") return;
      ev.preventDefault();
      this.naHistoria += ev.key === "ArrowUp" ? -1 : 1;
      this.naHistoria = Math.max(0, Math.min(this.digitadas.length, this.naHistoria));
      $("comando").value = this.digitadas[this.naHistoria] ?? "";
    });
    $("retira").addEventListener("click", () => this.comando("retira"));
    $("demonstracao").addEventListener("click", () => {
      this.novaFila();
      for (const l of ["insere 1 Tuvek", "insere 2 Rasomi", "insere 5 Dolvet", "insere 8 Oprun",
                       "insere 6 Welmur", "insere 4 Yaz", "insere 9 Teste", "retira"])
        this.comando(l, false);
    });
    $("esvazia").addEventListener("click", () => this.novaFila());
    $("volta").addEventListener("click", () => this.vai(this.atual - 1));
    $("avanca").addEventListener("click", () => this.vai(this.atual + 1));
    for (const botao of $("curta").querySelectorAll("button")) {
      botao.addEventListener("click", () => {
        const verbo = botao.dataset.verbo;
        const nome = $("nome").value;
        this.comando(verbo === "remove" ? `remove ${nome}` : `${verbo} ${$("prioridade").value} ${nome}`);
      });
    }
    $("passo").addEventListener("click", () => this.anda(1));
    $("pula").addEventListener("click", () => this.anda(this.passos.length));
    $("toca").addEventListener("click", () => this.toca());
  }

  // A new state: the line run, and the moves it made shown one by one.
  acrescenta(linha) {
    this.historia.length = this.atual;
    this.historia.push(linha);
    this.atual++;
  }

  novaFila() {
    this.console.recomeca();
    this.acrescenta(null);
    this.passos = [];
    this.$("saida").textContent = "";
    this.$("recusa").textContent = "";
    this.mostra();
  }

  comando(texto, anima = true) {
    const antes = this.console.array();
    const bytes = new TextEncoder().encode(texto.endsWith("\n") ? texto : texto + "\n");
    const feito = this.console.roda(bytes);
    const depois = this.console.array();
    this.$("saida").textContent = UTF8.decode(feito.saida);
    this.$("recusa").textContent = UTF8.decode(feito.erros);
    // A state is a queue: a line that changes nothing, refused or not, makes none.
    if (antes.length !== depois.length || antes.some((e, k) => depois[k].chave !== e.chave))
      this.acrescenta(bytes);
    const passos = anima ? movimentos(antes, depois) : null;
    this.passos = passos && passos.length > 1 ? passos : [];
    this.passo = 0;
    this.pausa();
    this.mostra();
    return feito;
  }

  vai(indice) {
    if (indice < 0 || indice > this.historia.length) return;
    this.atual = indice;
    let desde = 0;
    for (let i = 0; i < indice; i++) if (this.historia[i] === null) desde = i + 1;
    this.console.recomeca();
    for (let i = desde; i < indice; i++) this.console.roda(this.historia[i]);
    this.passos = [];
    this.pausa();
    this.mostra();
  }

  anda(n) {
    this.passo = Math.min(this.passos.length - 1, this.passo + n);
    if (this.passo >= this.passos.length - 1) this.pausa();
    this.mostra();
  }

  toca() {
    if (this.relogio) return this.pausa();
    // Asked for reduced motion, the system gets the last move at once.
    if (matchMedia("(prefers-reduced-motion: reduce)").matches) return this.anda(this.passos.length);
    if (this.passo >= this.passos.length - 1) this.passo = 0;
    const ms = 1100 - 100 * Number(this.$("velocidade").value);
    this.relogio = setInterval(() => this.anda(1), ms);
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
    return { array: this.console.array(), movendo: -1 };
  }

  mostra() {
    const $ = this.$;
    const { array, movendo } = this.mostrado();
    desenhaArvore($("arvore"), array, movendo);
    desenhaArray($("array"), array, movendo);
    $("ordem").textContent = this.console.emOrdem();
    $("arvore-texto").textContent = this.console.arvore();
    const moves = this.passos.length > 1;
    const noFim = this.passo >= this.passos.length - 1;
    $("passo").disabled = $("pula").disabled = !moves || noFim;
    $("toca").disabled = !moves;
    $("onde").textContent = moves ? `move ${this.passo} of ${this.passos.length - 1}` : "";
    $("volta").disabled = this.atual === 0;
    $("avanca").disabled = this.atual === this.historia.length;
    $("estado").textContent = `state ${this.atual} of ${this.historia.length}`;
  }

  // What the browser test reads and drives.
  api() {
    return {
      rodaBytes: (lista) => {
        const feito = this.console.roda(Uint8Array.from(lista));
        this.mostra();
        return { saida: [...feito.saida], erros: [...feito.erros] };
      },
      recomeca: () => this.novaFila(),
      array: () => this.console.array().map((e) => [e.prio, e.nome]),
      passos: () => this.passos.map((s) => s.array.map((e) => [e.prio, e.nome])),
      movimentos,
    };
  }
}

criaModulo().then((m) => {
  window.fila = new Pagina(m).api();
  document.body.dataset.pronta = "1";
});

// SPDX-License-Identifier: MIT
// The tree, its overview and the array, drawn from a state's array.

const pai = (k) => (k - 1) >> 1;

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
// what changed in them is written: a move redraws two nodes, not all.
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

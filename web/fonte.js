// SPDX-License-Identifier: MIT
// The module's own source beside the tree: the operation a command called
// and the moves it went through, as src/FilaPrioridadeHeap.cpp has them,
// with the lines of the move shown lit and its reports' values beside them.
// The text is the file itself, put into the page when it is built
// (web/junta.cmake); each report of the module names the line that made
// it, so nothing here knows a line number of its own.

// The operation of the module a command that moves the queue calls, from
// the console's command table; undefined for any other word.
const operacaoDoComando = (verbo) => COMANDOS.find((c) => c.muda && c.palavra === verbo)?.operacao;

// The functions defined in a C++ text, in their order: each one's name,
// the lines it runs from and to (counted from 1), and the functions it
// calls, with the line of each call. Comments, literals and preprocessor
// lines are passed over, so that no brace or name in them counts.
const NOME = /[A-Za-z_]\w*/y;
function funcoesDoTexto(texto) {
  const funcoes = [];
  let linha = 1, nivel = 0, parenteses = 0, i = 0;
  let anterior = null, candidato = null, aberta = null;
  const pula = (fim) => {
    for (let j = i; j < fim; j++) if (texto[j] === "\n") linha++;
    i = fim;
  };
  while (i < texto.length) {
    const c = texto[i];
    if (c === "\n") {
      linha++;
      i++;
      continue;
    }
    if (c === " " || c === "\t" || c === "\r") {
      i++;
      continue;
    }
    // Out of comments and literals, a # begins a directive: it ends at the
    // end of its line, unless a backslash goes on.
    if (c === "#") {
      let fim = i;
      while (fim < texto.length && (texto[fim] !== "\n" || texto[fim - 1] === "\\")) fim++;
      pula(fim);
      continue;
    }
    if (texto.startsWith("//", i)) {
      const fim = texto.indexOf("\n", i);
      pula(fim < 0 ? texto.length : fim);
      continue;
    }
    if (texto.startsWith("/*", i)) {
      const fim = texto.indexOf("*/", i + 2);
      pula(fim < 0 ? texto.length : fim + 2);
      continue;
    }
    if (c === '"' || c === "'") {
      let fim = i + 1;
      while (fim < texto.length && texto[fim] !== c) fim += texto[fim] === "\\" ? 2 : 1;
      pula(fim + 1);
      continue;
    }
    NOME.lastIndex = i;
    const nome = NOME.exec(texto);
    const token = nome ? nome[0] : c;
    i += token.length;
    if (nome) {
      anterior = { token, linha, nome: true };
      continue;
    }
    if (token === "(") {
      if (aberta && anterior && anterior.nome) aberta.chamadas.push({ nome: anterior.token, linha });
      // A function's name is the one before the last list in parentheses
      // ahead of its body, past any attribute before it.
      if (parenteses === 0 && anterior && anterior.nome) candidato = anterior;
      parenteses++;
    } else if (token === ")") {
      parenteses--;
    } else if (token === "{") {
      // A body at the file's level right after a parameter list: a function.
      if (nivel === 0 && candidato && anterior && anterior.token === ")") {
        aberta = { nome: candidato.token, inicio: candidato.linha, fim: 0, chamadas: [] };
      }
      nivel++;
    } else if (token === "}") {
      nivel--;
      if (nivel === 0 && aberta) {
        aberta.fim = linha;
        funcoes.push(aberta);
        aberta = null;
      }
    }
    anterior = { token, linha };
  }
  return funcoes;
}

// The values of a report, as they stand beside its line: the hole, the
// parent or the children compared, and the two priorities.
function valoresDoRelato(p) {
  switch (p.tipo) {
    case RELATO.inicio_subida:
    case RELATO.inicio_descida:
      return `hole [${p.a}], priority ${p.prioA}`;
    case RELATO.sobe:
    case RELATO.fica_sob_pai:
      return `hole [${p.a}], parent [${p.b}]: priority ${p.prioA}, the parent's ${p.prioB}`;
    case RELATO.escolhe_filho:
      return `children [${p.a}] and [${p.b}]: priorities ${p.prioA} and ${p.prioB}`;
    default:
      return `hole [${p.a}], child [${p.b}]: priority ${p.prioA}, the child's ${p.prioB}`;
  }
}

// Which of a change's states (the moves shown Step by Step) each report
// belongs to: a rise or a sink begins a state, and the choice between two
// children goes with the comparison it leads to, as the words of the move
// tell them together.
function quadroDeCadaRelato(relatos) {
  const quadros = [];
  let quadro = 0;
  for (const p of relatos) {
    if (p.tipo === RELATO.sobe || p.tipo === RELATO.desce) quadro++;
    quadros.push(quadro);
  }
  for (let k = relatos.length - 2; k >= 0; k--) {
    if (relatos[k].tipo === RELATO.escolhe_filho) quadros[k] = quadros[k + 1];
  }
  return quadros;
}

// What is lit when no change is shown: nothing.
const NENHUM_RELATO = [];

class Fonte {
  constructor() {
    const $ = (id) => document.getElementById(id);
    this.texto = $("fonte-do-modulo").content.textContent;
    this.linhas = this.texto.split("\n");
    this.funcoes = funcoesDoTexto(this.texto);
    this.porNome = new Map(this.funcoes.map((f) => [f.nome, f]));
    this.painel = $("fonte");
    this.cadeia = $("fonte-cadeia");
    this.codigo = $("fonte-codigo");
    this.acima = $("fonte-acima");
    this.abaixo = $("fonte-abaixo");
    // On a phone the source folds under the tree, to be opened at will.
    if (matchMedia("(max-width: 50rem)").matches) this.painel.open = false;
    this.mostrados = null;
    this.acesas = [];
    this.falas = [];
    this.marca = null;
    // Scrolled by hand, or opened, the box says again where the lit lines
    // out of its view are.
    this.codigo.addEventListener("scroll", () => this.dizFora());
    this.painel.addEventListener("toggle", () => this.dizFora());
  }

  // The function whose lines hold linha.
  funcaoDa(linha) {
    return this.funcoes.find((f) => f.inicio <= linha && linha <= f.fim);
  }

  // The functions to show for reports made in alvos: the operation, and
  // every function it calls on the way to them, in the order it calls them.
  caminho(operacao, alvos) {
    // Whether a function is one of alvos or calls one, on some way; a
    // function on the way to itself counts as not, while it is looked at.
    const chega = new Map();
    const leva = (nome) => {
      if (!chega.has(nome)) {
        chega.set(nome, false);
        chega.set(nome, alvos.includes(nome) ||
          this.porNome.get(nome).chamadas.some((c) => this.porNome.has(c.nome) && leva(c.nome)));
      }
      return chega.get(nome);
    };
    const ordem = [];
    const visita = (nome) => {
      if (!this.porNome.has(nome) || ordem.includes(nome) || !leva(nome)) return;
      ordem.push(nome);
      for (const c of this.porNome.get(nome).chamadas) visita(c.nome);
    };
    visita(operacao);
    return ordem;
  }

  // The source as the page shows it: the reports of the change shown, the
  // line that made them, and the state whose lines are lit. The blocks are
  // written again only when the functions change; a move moves the light.
  mostra(pagina) {
    const mostrando = pagina.quadros.length > 1 || (pagina.palavras && pagina.palavras.length > 0);
    const relatos = mostrando ? pagina.ultimosRelatos : NENHUM_RELATO;
    const quadro = pagina.lance;
    if (this.marca && this.marca.relatos === relatos && this.marca.quadro === quadro) return;
    this.marca = { relatos, quadro };
    // The command's word, after the blanks the console allows before it.
    const verbo = relatos.length ? pagina.linhaDosRelatos.replace(/^[ \t]+/, "").split(/[ \t]/)[0] : "";
    const alvos = [...new Set(relatos.map((p) => this.funcaoDa(p.linha).nome))];
    const nomes = this.caminho(operacaoDoComando(verbo), alvos);
    if (!this.mostrados || this.mostrados.join() !== nomes.join()) this.escreve(nomes);
    const quadros = quadroDeCadaRelato(relatos);
    const porLinha = new Map();
    relatos.forEach((p, k) => {
      if (quadros[k] !== quadro) return;
      porLinha.set(p.linha, (porLinha.get(p.linha) || []).concat([p]));
    });
    for (const elemento of this.acesas) {
      elemento.classList.remove("acesa");
      elemento.removeAttribute("aria-current");
      elemento.querySelector(".valores").replaceChildren();
    }
    this.acesas = [];
    this.falas = [];
    for (const [linha, relatos] of porLinha) {
      const elemento = this.codigo.querySelector(`[data-linha="${linha}"]`);
      elemento.classList.add("acesa");
      elemento.setAttribute("aria-current", "step");
      const valores = relatos.map(valoresDoRelato);
      elemento.querySelector(".valores").replaceChildren(...valores.map((v) => {
        const e = document.createElement("span");
        e.textContent = v;
        return e;
      }));
      this.acesas.push(elemento);
      this.falas.push(`Line ${linha}, in ${this.funcaoDa(linha).nome}: ${this.linhas[linha - 1].trim()} ` +
        `(${valores.join("; then ")}).`);
    }
    // The lit lines are brought into the box's view once the page is laid
    // out for the next frame, as the tree's box is.
    requestAnimationFrame(() => this.mostraAcesa());
  }

  escreve(nomes) {
    this.mostrados = nomes;
    this.cadeia.textContent = nomes.length ? nomes.join(" → ")
      : "No change is shown: the functions a change runs come here, with the line of each move lit.";
    this.codigo.replaceChildren(...nomes.map((nome) => {
      const f = this.porNome.get(nome);
      const bloco = document.createElement("div");
      bloco.className = "funcao";
      bloco.dataset.funcao = nome;
      for (let n = f.inicio; n <= f.fim; n++) {
        const linha = document.createElement("div");
        linha.className = "linha-fonte";
        linha.dataset.linha = n;
        const numero = document.createElement("span");
        numero.className = "numero";
        numero.textContent = n;
        const texto = document.createElement("code");
        texto.textContent = this.linhas[n - 1];
        const valores = document.createElement("span");
        valores.className = "valores";
        linha.append(numero, texto, valores);
        bloco.append(linha);
      }
      return bloco;
    }));
    this.codigo.tabIndex = nomes.length ? 0 : -1;
  }

  mostraAcesa() {
    // With nothing lit there is nothing to bring into view. Folded, the box
    // is still laid out, in Chromium as in Firefox, so the light it scrolls
    // to is in view when it is opened.
    const primeira = this.acesas[0];
    if (primeira) {
      const caixa = this.codigo.getBoundingClientRect(), r = primeira.getBoundingClientRect();
      const ultima = this.acesas[this.acesas.length - 1].getBoundingClientRect();
      // Out of view, the first lit line comes a third of the way down the
      // box, or higher where that brings the last one in too.
      if (r.top < caixa.top || ultima.bottom > caixa.bottom) {
        let desvio = r.top - caixa.top - this.codigo.clientHeight / 3;
        if (ultima.bottom - r.top <= caixa.bottom - caixa.top)
          desvio = Math.min(r.top - caixa.top, Math.max(desvio, ultima.bottom - caixa.bottom));
        this.codigo.scrollTop += desvio;
      }
    }
    this.dizFora();
  }

  // Lit lines that the box cannot show with the others (a change that
  // walks three functions), or that it was scrolled away from: named
  // above and below it, on the side where they are.
  dizFora() {
    const caixa = this.codigo.getBoundingClientRect(), acima = [], abaixo = [];
    for (const e of this.acesas) {
      const r = e.getBoundingClientRect();
      if (r.top < caixa.top - 1) acima.push(e.dataset.linha);
      else if (r.bottom > caixa.bottom + 1) abaixo.push(e.dataset.linha);
    }
    const diz = (linhas_, lado) => (linhas_.length === 0 ? ""
      : `${lado === "above" ? "▲" : "▼"} Also lit, ${lado} the view: ` +
        `${linhas_.length === 1 ? "line" : "lines"} ${linhas_.join(", ")}`);
    this.acima.textContent = diz(acima, "above");
    this.abaixo.textContent = diz(abaixo, "below");
  }

  // The lit lines and their values, as a screen reader hears them with a
  // move asked for; nothing while the source is folded.
  falado() {
    return this.painel.open ? this.falas.map((f) => " " + f).join("") : "";
  }
}

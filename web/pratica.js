// SPDX-License-Identifier: MIT
// Practice: while a change is played move by move, the page asks where
// the moving entry goes next, a node or "it stays", and checks the answer
// against the module's next report. Each answer is kept with the state
// its change made, to be shown again there.
"use strict";

// The module's reports of a walk as the comparisons that decide each of
// its questions: one for each move (the choice between two children with
// the comparison after it), and the last, the comparisons that end the
// walk, empty at the root or with no child. What came before the walk's
// start (an altered entry's test of its parent, before it sinks) is no
// question's.
function decisoesDosRelatos(relatos) {
  const decisoes = [];
  let atual = [];
  for (const r of relatos) {
    if (r.tipo === RELATO.inicio_subida || r.tipo === RELATO.inicio_descida) {
      atual = [];
    } else {
      atual.push(r);
      if (r.tipo === RELATO.sobe || r.tipo === RELATO.desce) {
        decisoes.push(atual);
        atual = [];
      }
    }
  }
  decisoes.push(atual);
  return decisoes;
}

// A number with its owner, as the array of the question's state has it:
// "[2] Ana's 5".
const deQuem = (array, k, prio) => frase`[${k}] ${N(array[k].nome)}'s ${prio}`;

// The comparison that decides a question, each number with its owner.
function palavrasDaDecisao(decisao, array, subida) {
  const escolha = decisao.find((r) => r.tipo === RELATO.escolhe_filho);
  const r = decisao.find((x) => x.tipo !== RELATO.escolhe_filho);
  if (!r) return [subida ? "It is at the root." : "It has no child here."];
  const entrada = deQuem(array, r.a, r.prioA), outro = deQuem(array, r.b, r.prioB);
  let filhos = [];
  if (escolha) {
    const esquerdo = deQuem(array, escolha.a, escolha.prioA), direito = deQuem(array, escolha.b, escolha.prioB);
    filhos = escolha.prioB > escolha.prioA ? frase`${direito} > ${esquerdo}, and `
      : escolha.prioA === escolha.prioB ? frase`${esquerdo} = ${direito}, the left on a tie, and `
        : frase`${esquerdo} > ${direito}, and `;
  }
  const qual = escolha ? "the larger child" : "its only child";
  switch (r.tipo) {
    case RELATO.sobe:
      return r.prioB === r.prioA
        ? frase`It rises past its parent [${r.b}] ${N(array[r.b].nome)}: ${outro} = ${entrada}, and an equal parent is passed.`
        : frase`It rises past its parent [${r.b}] ${N(array[r.b].nome)}: ${outro} < ${entrada}.`;
    case RELATO.fica_sob_pai:
      return frase`It stays below its parent [${r.b}] ${N(array[r.b].nome)}: ${outro} > ${entrada}, a strictly larger parent.`;
    case RELATO.desce:
      return frase`It sinks below ${qual} [${r.b}] ${N(array[r.b].nome)}: ${filhos}${outro} > ${entrada}.`;
    default:
      return frase`It stays above ${qual} [${r.b}] ${N(array[r.b].nome)}: ${filhos}${entrada} ${
        r.prioA === r.prioB ? "=" : ">"} ${outro}, not strictly smaller.`;
  }
}

// What to compare for a question, its numbers with their owners, and
// not what comes of it.
function pistaDaDecisao(decisao, array, aqui, subida) {
  const escolha = decisao.find((r) => r.tipo === RELATO.escolhe_filho);
  const r = decisao.find((x) => x.tipo !== RELATO.escolhe_filho);
  if (!r) return subida ? [`[${aqui}] is at the root: it has no parent.`] : [`[${aqui}] has no child here.`];
  const entrada = deQuem(array, r.a, r.prioA);
  if (r.tipo === RELATO.sobe || r.tipo === RELATO.fica_sob_pai)
    return frase`compare ${entrada} with its parent's, ${deQuem(array, r.b, r.prioB)}.`;
  if (escolha) {
    const esquerdo = deQuem(array, escolha.a, escolha.prioA), direito = deQuem(array, escolha.b, escolha.prioB);
    return frase`compare ${entrada} with its children's, ${esquerdo} and ${direito}.`;
  }
  return frase`compare ${entrada} with its child's, ${deQuem(array, r.b, r.prioB)}.`;
}

class Pratica {
  constructor(pagina) {
    this.pagina = pagina;
    // The change being asked about: its states, the state it made, the
    // move it is at, and whether its last question was answered.
    this.questao = null;
    // The states of the change last shown, to tell a new one.
    this.mudanca = null;
    // The words that answered the last answer, while its question is shown.
    this.retorno = null;
    const $ = pagina.$;
    $("pratica").addEventListener("change", () => {
      // Turned on during Play, the question waits at the move shown: a
      // script's own clock goes on, as scripts are not asked about.
      if (this.ativa() && !pagina.emRoteiro()) pagina.paraRelogio();
      this.comeca();
      pagina.mostra();
      // The question's own text is not in the live region: it is said once here.
      if (this.pendente()) pagina.$("anuncio").textContent = this.pergunta();
    });
    // The second click of a double click answers nothing: the first has
    // answered, and the question it would answer is another.
    $("arvore").addEventListener("click", (ev) => {
      const g = ev.target.closest("g[data-posicao]");
      if (g && ev.detail < 2) this.responde(Number(g.dataset.posicao));
    });
    $("pratica-responde").addEventListener("click", (ev) => {
      if (ev.detail < 2) this.responde(Number($("pratica-no").value));
    });
    $("pratica-fica").addEventListener("click", (ev) => {
      if (this.pendente() && ev.detail < 2) this.responde(this.questao.quadros[this.questao.lance].movendo);
    });
    // Skip gives the rest of the change away, the last question's answer
    // too: the questions on it end. (The page's own Skip, which runs first,
    // has already gone to the last move.)
    $("pula").addEventListener("click", () => {
      if (!this.pendente()) return;
      this.questao.fim = true;
      this.retorno = null;
      pagina.mostra();
    });
  }

  // Each state's answers, as the session keeps them.
  guarda() { return campoDosEstados(this.pagina, "respostas"); }
  retoma(respostas) { poeCampoNosEstados(this.pagina, "respostas", respostas); }

  ativa() { return this.pagina.$("pratica").checked; }

  // Whether a question waits for its answer: practice is on, no script
  // runs, and the change asked about is shown at the move it was left at.
  pendente() {
    const q = this.questao, p = this.pagina;
    return Boolean(q) && !q.fim && this.ativa() && q.quadros === p.quadros && q.lance === p.lance && !p.emRoteiro();
  }

  // Questions on the change shown from the move it is at, when it has
  // moves to play and no script is playing it; they wait only while
  // practice is on.
  comeca() {
    const p = this.pagina;
    this.questao = null;
    this.retorno = null;
    if (p.quadros.length < 2 || p.emRoteiro()) return;
    this.questao = { quadros: p.quadros, estado: p.historia[p.atual - 1], lance: p.lance, fim: false,
                     decisoes: decisoesDosRelatos(p.ultimosRelatos),
                     subida: p.ultimosRelatos.some((r) => r.tipo === RELATO.inicio_subida), erradas: 0 };
  }

  // What answers the question at move k: where the entry is next (where
  // it is, when it stays), and the words of the comparison that decides
  // it, the page's own words for that move.
  resposta(k) {
    const quadros = this.questao.quadros;
    if (k === quadros.length - 1) {
      return { onde: quadros[k].movendo, palavras: juntaFrases(quadros[k].frases.slice(1)) };
    }
    return { onde: quadros[k + 1].movendo, palavras: quadros[k + 1].frases[0] };
  }

  // The words of move k while its question waits: at the last move, those
  // of the comparisons that end the walk are the answer, and wait with it.
  palavras(k) {
    const quadros = this.questao.quadros;
    return k === quadros.length - 1 ? quadros[k].frases[0] : quadros[k].palavras;
  }

  pergunta() { return `Where does [${this.questao.quadros[this.questao.lance].movendo}] go next?`; }

  // posicao: where the learner says the entry goes next; where it is
  // means that it stays.
  responde(posicao) {
    if (!this.pendente()) return;
    const p = this.pagina, q = this.questao, k = q.lance;
    const ultimo = k === q.quadros.length - 1;
    const aqui = q.quadros[k].movendo, movido = q.quadros[k].array[aqui];
    const { onde, palavras } = this.resposta(k);
    const certa = posicao === onde;
    // A wrong answer's words, each number with its owner: the first time,
    // what to compare, so that the learner tries again before the move is
    // stated; then the comparison that decides.
    const array = q.quadros[k].array;
    const decide = palavrasDaDecisao(q.decisoes[k], array, q.subida);
    (q.estado.respostas ||= []).push({ nome: movido.nome, prio: movido.prio, de: aqui, para: posicao, certa,
                                       palavras: certa ? palavras : decide });
    if (certa && ultimo) {
      q.fim = true;
      this.retorno = ["Right: it stays. ", ...palavras];
    } else if (certa) {
      q.lance = k + 1;
      q.erradas = 0;
      this.retorno = ["Right. ", ...this.palavras(k + 1)];
      p.anda(1);
    } else {
      const nao = posicao === aqui ? "It does not stay. " : `Not [${posicao}]. `;
      this.retorno = q.erradas++ === 0
        ? [nao, "Try again: ", ...pistaDaDecisao(q.decisoes[k], array, aqui, q.subida)]
        : [nao, ...decide];
    }
    p.mostra();
    p.$("anuncio").textContent = textoDe(this.retorno) + (this.pendente() ? " " + this.pergunta() : "");
  }

  // Called as the page is drawn: a new change is asked about, and the
  // question, its answers and the count are shown; the next move stays
  // hidden while its question waits.
  // A new change is asked about; Skip took the change past the move asked
  // about: no more questions on it.
  acompanha() {
    const p = this.pagina;
    if (p.quadros !== this.mudanca) {
      this.mudanca = p.quadros;
      this.comeca();
      this.nova = this.pendente();
    }
    if (this.questao && this.questao.quadros === p.quadros && this.questao.lance !== p.lance) this.questao = null;
  }

  // The page as the source pane is to show it: while a question waits,
  // without the comparisons that end the walk, which the last question
  // has for its answer (they are lit at the last move only).
  vistaDaFonte() {
    const p = this.pagina;
    this.acompanha();
    if (!this.pendente()) return p;
    if (!this.semOFim || this.semOFim.de !== p.ultimosRelatos) {
      let ultimo = -1;
      p.ultimosRelatos.forEach((r, i) => { if (r.tipo === RELATO.sobe || r.tipo === RELATO.desce) ultimo = i; });
      this.semOFim = { de: p.ultimosRelatos, relatos: p.ultimosRelatos.slice(0, ultimo + 1) };
    }
    return Object.create(p, { ultimosRelatos: { value: this.semOFim.relatos } });
  }

  mostra() {
    const p = this.pagina, $ = p.$;
    this.acompanha();
    if (this.nova) {
      this.nova = false;
      $("anuncio").textContent += " " + this.pergunta();
    }
    const pendente = this.pendente();
    $("pergunta").hidden = !this.ativa();
    $("arvore").classList.toggle("pratica", pendente);
    $("pratica-responde").disabled = $("pratica-fica").disabled = $("pratica-no").disabled = !pendente;
    $("pergunta-texto").textContent = pendente ? this.pergunta()
      : "No question now: a change with moves is asked about move by move.";
    if (pendente) {
      // Skip is on at every question, the last too: its state tells nothing.
      $("proximo").disabled = $("toca").disabled = true;
      $("pula").disabled = false;
      $("onde").textContent = `move ${p.lance}`;
      const arvoreTexto = $("arvore-texto").closest("details");
      arvoreTexto.hidden = true;
    } else {
      $("arvore-texto").closest("details").hidden = false;
    }
    const q = this.questao;
    if (q && q.quadros === p.quadros && q.lance === p.lance) {
      poe($("porque"), this.retorno || (pendente ? this.palavras(p.lance) : p.quadros[p.lance].palavras));
    }
    this.mostraOpcoes(pendente ? p.quadros[p.lance].array : []);
    this.mostraRespostas();
  }

  // The choice of a position, for the keyboard: every entry in the tree.
  mostraOpcoes(array) {
    const chave = array.map((e) => e.chave).join("\n");
    if (chave === this.opcoes) return;
    this.opcoes = chave;
    this.pagina.$("pratica-no").replaceChildren(...array.map((e, k) => {
      const o = document.createElement("option");
      o.value = k;
      o.textContent = `[${k}] ${e.prio} \u2068${e.nome}\u2069`;
      return o;
    }));
  }

  // The count of answers on the way to the state shown, and the answers
  // given to the change that made it, as they were given.
  mostraRespostas() {
    const p = this.pagina, $ = p.$;
    let certas = 0, dadas = 0;
    for (let i = 0; i < p.atual; i++) {
      for (const r of p.historia[i].respostas || []) {
        dadas++;
        if (r.certa) certas++;
      }
    }
    const placar = (certas_, dadas_) => `${certas_} right of ${dadas_} ${dadas_ === 1 ? "answer" : "answers"}`;
    $("pratica-placar").textContent = placar(certas, dadas);
    const h = p.historia[p.atual - 1];
    const respostas = (h && h.respostas) || [];
    $("respostas").hidden = respostas.length === 0;
    // The list is written again only when it has changed.
    if (respostas.length === 0 || (this.mostradas && this.mostradas[0] === h &&
                                   this.mostradas[1] === respostas.length && this.mostradas[2] === dadas)) return;
    this.mostradas = [h, respostas.length, dadas];
    $("titulo-respostas").textContent = `Answers to this change: ${placar(respostas.filter((r) => r.certa).length,
      respostas.length)}. On the way to this state: ${placar(certas, dadas)}.`;
    $("respostas-lista").replaceChildren(...respostas.map((r) => {
      const li = document.createElement("li");
      poe(li, [...frase`${N(r.nome)} (${r.prio}) at [${r.de}]: `,
               r.para === r.de ? "it stays" : `[${r.para}]`, r.certa ? ", right." : ", wrong. ",
               ...(r.certa ? [] : r.palavras)]);
      return li;
    }));
  }
}

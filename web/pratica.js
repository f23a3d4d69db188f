// SPDX-License-Identifier: MIT
// Practice: while a change is played move by move, the page asks where
// the moving entry goes next, a node or "it stays", and checks the answer
// against the module's next report. Each answer is kept with the state
// its change made, to be shown again there.
"use strict";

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
    $("arvore").addEventListener("click", (ev) => {
      const g = ev.target.closest("g[data-posicao]");
      if (g) this.responde(Number(g.dataset.posicao));
    });
    $("pratica-responde").addEventListener("click", () => this.responde(Number($("pratica-no").value)));
    $("pratica-fica").addEventListener("click", () => {
      if (this.pendente()) this.responde(this.questao.quadros[this.questao.lance].movendo);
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
    this.questao = { quadros: p.quadros, estado: p.historia[p.atual - 1], lance: p.lance, fim: false };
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
    (q.estado.respostas ||= []).push({ nome: movido.nome, prio: movido.prio, de: aqui, para: posicao, certa,
                                       palavras });
    if (certa && ultimo) {
      q.fim = true;
      this.retorno = ["Right: it stays. ", ...palavras];
    } else if (certa) {
      q.lance = k + 1;
      this.retorno = ["Right. ", ...this.palavras(k + 1)];
      p.anda(1);
    } else {
      this.retorno = [posicao === aqui ? "It does not stay. " : `Not [${posicao}]. `, ...palavras];
    }
    p.mostra();
    p.$("anuncio").textContent = textoDe(this.retorno) + (this.pendente() ? " " + this.pergunta() : "");
  }

  // Called as the page is drawn: a new change is asked about, and the
  // question, its answers and the count are shown; the next move stays
  // hidden while its question waits.
  mostra() {
    const p = this.pagina, $ = p.$;
    if (p.quadros !== this.mudanca) {
      this.mudanca = p.quadros;
      this.comeca();
      if (this.pendente()) $("anuncio").textContent += " " + this.pergunta();
    }
    // Skip took the change past the move asked about: no more questions on it.
    if (this.questao && this.questao.quadros === p.quadros && this.questao.lance !== p.lance) this.questao = null;
    const pendente = this.pendente();
    $("pergunta").hidden = !this.ativa();
    $("arvore").classList.toggle("pratica", pendente);
    $("pratica-responde").disabled = $("pratica-fica").disabled = $("pratica-no").disabled = !pendente;
    $("pergunta-texto").textContent = pendente ? this.pergunta()
      : "No question now: a change with moves is asked about move by move.";
    if (pendente) {
      $("proximo").disabled = $("toca").disabled = true;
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

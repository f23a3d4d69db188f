// SPDX-License-Identifier: MIT
// The session: every state with its line and answer, kept in the tab's
// own storage as the page is left, found again when it is reloaded or
// come back to, and begun anew. What the page's parts keep of the states
// (the scenario's lines, each change's cost, practice's answers) rides in
// the same record, each part's under its own name.

// Where the session is kept while the page is reloaded.
const SESSAO = "fila-sessao";

// A field that a part of the page keeps on each state, as the part's
// record: the field of every state, null where a state has none; and the
// record put back on the states found again.
const campoDosEstados = (pagina, campo) => pagina.historia.map((h) => h[campo] ?? null);
function poeCampoNosEstados(pagina, campo, valores) {
  valores.forEach((v, i) => { pagina.historia[i][campo] = v; });
}

class Sessao {
  // The parts whose records ride in the session's, by name: each has
  // guarda(), which gives its record, and retoma(record).
  partesDaSessao() { return { cenario: this.cenario, custo: this.custo, pratica: this.pratica }; }

  // The session kept as it goes and as the page is left: every state, with
  // its line and answer, and the lines a script had not yet run, as the
  // page would have run them; or, when they do not fit there, the queue
  // alone.
  guardaSessao() {
    // One character a byte, exactly: windows-1252, which "latin1" names,
    // would turn bytes 80 to 9F into other characters.
    const bytes = (b) => (b ? emBinario(b) : null);
    const partes = Object.fromEntries(Object.entries(this.partesDaSessao()).map(([nome, p]) => [nome, p.guarda()]));
    const resto = this.emRoteiro() ? this.roteiro : this.restoDoRoteiro || [];
    const sessao = { linhas: this.linhas, atual: this.atual, digitadas: this.digitadas, base: bytes(this.base),
                     historia: this.historia.map((h) => [bytes(h.linha), h.saida, h.erros, bytes(h.ponto)]),
                     partes, roteiro: resto.map((l) => emBinario(this.bytesDaLinha(typeof l === "function" ? l.linha : l)
                       .subarray(0, -1))) };
    try {
      sessionStorage.setItem(SESSAO, JSON.stringify(sessao));
    } catch {
      const ponto = this.console.ponto();
      sessionStorage.setItem(SESSAO, JSON.stringify({ linhas: this.linhas, atual: 0, digitadas: [],
                                                      base: bytes(ponto), historia: [], so: true }));
    }
  }

  // The session kept, when the page is reloaded or come back to; and the
  // session kept again whenever the page is left.
  retomaSessao() {
    addEventListener("pagehide", () => this.guardaSessao());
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
    // A part's record may be missing: its states are found again without it.
    for (const [nome, p] of Object.entries(this.partesDaSessao())) {
      const guardado = s.partes && s.partes[nome];
      if (guardado) p.retoma(guardado);
    }
    this.reconstroi(this.atual);
    const resto = (s.roteiro || []).map(deBinario);
    this.mostraResposta("", "", (s.so
      ? "The page was opened again: its queue was kept, but not the states before it, too many to keep."
      : `The page was opened again: its ${this.historia.length} ${this.historia.length === 1 ? "state was" : "states were"} kept.`) +
      (resto.length ? ` A script was running: the ${vezes(resto.length, "line", "lines")} left in the script ` +
        `${resto.length === 1 ? "was" : "were"} not run.` : ""));
    if (resto.length) {
      this.restoDoRoteiro = resto;
      this.$("segue-roteiro").hidden = false;
    }
  }

  // The session kept as it goes, once the page is idle after a change: a
  // tab that dies without being left finds it again.
  guardaLogo() {
    if (this.guardaMarcada) return;
    this.guardaMarcada = requestIdleCallback(() => {
      this.guardaMarcada = 0;
      this.guardaSessao();
    }, { timeout: 1000 });
  }

  // A new session on an empty queue: the states before it are gone, and
  // what the parts kept of them.
  recomecaSessao() {
    this.historia = [];
    this.atual = 0;
    this.linhas = 0;
    this.base = null;
    this.quadros = [];
    this.palavras = [];
    this.cenario.recomeca();
    this.console.recomeca(1);
  }
}

// SPDX-License-Identifier: MIT
// The states since the page was opened, each rebuilt from the last one
// kept and the lines after it: Back and Forward, a new queue, and a module
// that trapped replaced by one with the same state.

// Every so many states, the queue is kept as the inserts that rebuild it:
// a state is rebuilt from the one kept before it, never from further back.
const ESTADOS_POR_PONTO = 64;
class Historia {
  // A new state after the line run, which drops the states ahead of it.
  acrescenta(linha, saida, erros) {
    this.historia.length = this.atual;
    const h = { linha, saida, erros, numero: this.linhas };
    this.historia.push(h);
    this.atual++;
    if (this.atual % ESTADOS_POR_PONTO === 0) h.ponto = this.console.ponto();
  }

  novaFila() {
    this.quadros = [];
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

  pedeReserva() {
    if (this.reserva || this.pedindo) return;
    this.pedindo = criaModulo().then((m) => { this.reserva = m; this.pedindo = null; });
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
      `rebuilt the queue by replaying ${vezes(n, "line", "lines")}.`);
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
    this.quadros = [];
    this.palavras = [];
    this.paraRelogio();
    this.mostra();
    this.$("anuncio").textContent = `State ${this.atual} of ${this.historia.length}. ` + this.$("resumo").textContent;
  }
}

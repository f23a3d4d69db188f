// SPDX-License-Identifier: MIT
// A script: its lines run in turn, each change's moves played before the
// next line runs, or at once; paused, stopped, or its rest run at once, and
// what is asked while it runs done after it.

// A script's lines run at once go a slice at a time, so that the page
// paints and answers between slices.
const LINHAS_POR_FATIA = 250;
// A script's answer shown whole up to this many characters; past it, its
// oldest lines give way.
const MAIOR_RESPOSTA = 1 << 18;
// While a script runs at once, the latest so many characters of its
// answer are shown.
const CAUDA_DA_RESPOSTA = 1 << 13;
class Roteiro {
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
      if (this.quadros.length) {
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
      const cauda = (t) => (t.length <= CAUDA_DA_RESPOSTA ? t
        : t.slice(t.indexOf("\n", t.length - CAUDA_DA_RESPOSTA) + 1));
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
    if (this.roteiro.length) partes.push(`Running the script: ${vezes(this.roteiro.length, "line", "lines")} left.`);
    if (this.resposta.cortadas) {
      partes.push(`The first ${vezes(this.resposta.cortadas, "line", "lines")} of its answer are not shown.`);
    }
    return partes.join(" ");
  }

  linhaDoRoteiro(anima) {
    const linha = this.roteiro.shift();
    const feito = typeof linha === "function" ? linha() : this.comando(linha, anima, false);
    if (feito.saiu) {
      const deixadas = this.roteiro.length;
      this.terminaRoteiro(`${SAI} The ${vezes(deixadas, "line", "lines")} after it in the script ` +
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
    this.lance = this.quadros.length - 1;
    this.modo = "corrido";
    this.fatia();
  }

  // Stop: the lines left in the script are not run.
  para() {
    if (!this.emRoteiro()) return;
    const deixadas = this.roteiro.length;
    this.lance = this.quadros.length - 1;
    this.terminaRoteiro(`Stopped: the ${vezes(deixadas, "line", "lines")} left in the script ` +
      `${deixadas === 1 ? "was" : "were"} not run.`);
  }
}

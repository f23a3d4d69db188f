// SPDX-License-Identifier: MIT
// The clock of a change's moves: Step, Skip, Play and Pause, and the speed.

class Relogio {
  menosMovimento() { return matchMedia("(prefers-reduced-motion: reduce)").matches; }

  // tocando: the move comes from Play's clock, which goes on to the next;
  // a move a person asks for is announced, moves that play are not, but
  // the last.
  anda(n, tocando = false) {
    if (this.quadros.length < 2) return;
    this.lance = Math.min(this.quadros.length - 1, this.lance + n);
    const fim = this.lance >= this.quadros.length - 1;
    if (fim) {
      this.paraRelogio();
      if (this.modo === "tocando") this.agenda(() => this.segue());
    } else if (tocando) {
      this.agenda(() => this.anda(1, true));
    }
    this.mostra();
    if (!this.emRoteiro() && (!tocando || fim)) {
      this.$("anuncio").textContent = `Move ${this.lance} of ${this.quadros.length - 1}. ` +
        textoDe(this.quadros[this.lance].palavras) + this.fonte.falado();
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
        this.modo = this.modoDaPausa;
        if (this.modo === "tocando" && this.lance < this.quadros.length - 1) this.tocaMudanca();
        else this.continua();
      } else {
        this.modoDaPausa = this.modo;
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
    if (this.menosMovimento()) return this.anda(this.quadros.length);
    if (this.lance >= this.quadros.length - 1) this.lance = 0;
    this.tocaMudanca();
  }
}

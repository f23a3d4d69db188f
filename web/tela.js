// SPDX-License-Identifier: MIT
// The page drawn: the state shown (a move of the change or the queue as it
// is), its tree, array and lists, the controls, and the answer's box.

class Tela {
  // anuncia: say it to screen readers now; a script says its answer once,
  // when it ends.
  // aviso: the page's own note, a text or parts with names in them.
  mostraResposta(saida, erros, aviso_, anuncia = true) {
    const partes = Array.isArray(aviso_) ? aviso_ : aviso_ ? [aviso_] : [];
    const aviso = textoDe(partes);
    this.partesDoAviso = partes;
    // A script's lines left from before a reload are offered with the
    // answer that says so, and no longer after another.
    this.restoDoRoteiro = null;
    this.$("segue-roteiro").hidden = true;
    poe(this.$("saida"), isola(saida));
    poe(this.$("recusa"), isola(erros));
    poe(this.$("aviso"), partes);
    const curto = aviso ? (aviso + " " + resumo(saida, erros)) : resumo(saida, erros);
    this.$("resumo").textContent = curto;
    if (anuncia) this.$("anuncio").textContent = aviso || resumo(saida, erros);
    this.$("resposta").hidden = !(saida || erros || aviso);
    // A script's answer shows its latest lines; a new answer its first,
    // which the box shows unless it was scrolled.
    if (this.emRoteiro()) this.$("resposta").scrollTop = this.$("resposta").scrollHeight;
    else if (this.respostaRolada) this.$("resposta").scrollTop = 0;
  }

  // The state shown: a move of the last change, or the queue as it is.
  mostrado() {
    if (this.quadros.length > 1) return this.quadros[this.lance];
    return { array: this.console.array(), movendo: -1, caminho: [], palavras: this.palavras || [] };
  }

  mostra() {
    const $ = this.$;
    // The module that trapped is not asked anything until one replaces it.
    if (this.esperando) {
      for (const e of document.querySelectorAll("input, button")) e.disabled = true;
      return;
    }
    const focado = document.activeElement;
    const { array, movendo, caminho, palavras } = this.mostrado();
    // A listing changes nothing drawn: the drawing is kept.
    const desenho = movendo + "\n" + array.map((e) => e.chave).join("\n");
    if (desenho !== this.desenho) {
      this.desenho = desenho;
      const geo = desenhaArvore($("arvore"), array, movendo);
      this.medidaDaVisao = desenhaVisao($("visao"), array.length, geo, caminho, movendo);
      const caixa = $("caixa-arvore");
      // An SVG element has no hidden property: the attribute it is.
      if (this.caixa) {
        $("visao").toggleAttribute("hidden",
          !(geo.largura > this.caixa.largura || geo.alturaTotal > this.caixa.altura));
      }
      // The box is scrolled to the moving node, and the overview's frame
      // read from it, just before the next frame is painted: doing it now
      // would lay the page out once more for each move.
      this.centra = movendo;
      if (!this.quadroMarcado) {
        this.quadroMarcado = requestAnimationFrame(() => {
          this.quadroMarcado = 0;
          if (this.centra >= 0) mostraNaCaixa(caixa, $("arvore"), this.centra);
          mostraJanela($("visao"), caixa, this.medidaDaVisao);
        });
      }
      desenhaArray($("array"), array, movendo);
      // The patients in the array, not its places, which a learner would
      // take for patients.
      const n = array.length;
      $("titulo-array").textContent =
        `The array: ${n || "no"} ${n === 1 ? "patient" : "patients"} in its ${CAPACIDADE} places`;
      const fila = this.console.array().map((e) => e.chave).join("\n");
      if (fila !== this.fila) {
        this.fila = fila;
        poe($("ordem"), isola(this.console.emOrdem()));
        poe($("arvore-texto"), isola(this.console.arvore()));
        $("ordem").tabIndex = fila ? 0 : -1;
      }
      poe($("arvore-descricao"), array.length === 0 ? ["The queue is empty."]
        : [`${array.length} ${array.length === 1 ? "entry" : "entries"} on ` +
           `${Math.floor(Math.log2(array.length)) + 1} ` +
           `${array.length === 1 ? "level" : "levels"}; the front is `, ...rotulo(0, array[0]), ".",
           ...(movendo >= 0 ? [" Moving: ", ...rotulo(movendo, array[movendo]), "."] : [])]);
    }
    const moves = this.quadros.length > 1;
    const noFim = this.lance >= this.quadros.length - 1;
    $("proximo").disabled = $("pula").disabled = !moves || noFim;
    $("toca").disabled = !moves && !this.emRoteiro();
    $("toca").textContent = this.modo === "tocando" || this.modo === "corrido" ||
      (!this.emRoteiro() && this.relogio) ? "Pause" : "Play";
    $("para").disabled = !this.emRoteiro();
    $("resto").disabled = !this.emRoteiro() || this.modo === "corrido";
    $("onde").textContent = moves ? `move ${this.lance} of ${this.quadros.length - 1}` : "";
    poe($("porque"), palavras);
    this.fonte.mostra(this.pratica.vistaDaFonte());
    $("volta").disabled = this.atual === 0;
    $("avanca").disabled = this.atual === this.historia.length;
    $("estado").textContent = `state ${this.atual} of ${this.historia.length}`;
    this.pratica.mostra();
    this.custo.mostra();
    this.guardaLogo();
    // A button that was just used may now be disabled: the keyboard goes
    // on from the next button that can take it, or else the nearest one
    // before it in its row, or the command line. The page never scrolls
    // for it: the second click of a double click lands where the first
    // did, on the button now disabled, and not on what a scroll put there.
    if (focado && focado.tagName === "BUTTON" && focado.disabled) {
      const botoes = [...document.querySelectorAll("button")];
      const k = botoes.indexOf(focado), ativo = (b) => !b.disabled;
      const fila_ = focado.closest(".controles");
      const antes = botoes.slice(0, k).reverse().filter((b) => b.closest(".controles") === fila_);
      (botoes.slice(k + 1).find(ativo) || antes.find(ativo) || $("comando")).focus({ preventScroll: true });
    }
  }
}

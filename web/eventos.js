// SPDX-License-Identifier: MIT
// The controls' events: the command line and its history, pastes, the
// buttons, and the tree's box as the window changes size.

class Eventos {
  liga() {
    const $ = this.$;
    $("linha").addEventListener("submit", (ev) => {
      ev.preventDefault();
      const texto = $("comando").value;
      if (texto.trim() !== "") {
        // What the console would keep of a line too long: enough of it to
        // be refused the same, never megabytes in the session.
        this.digitadas.push(texto.length > MAIOR_LINHA + 2 ? texto.slice(0, MAIOR_LINHA + 3) : texto);
        this.naHistoria = this.digitadas.length;
      }
      $("comando").value = "";
      this.rascunho = "";
      // An Enter on an empty line, as a person gives one after a paste by
      // habit, does what it does in the console: it counts as a line, and
      // nothing else. A script runs on as it was, and the answer stays.
      if (/^[ \t]*$/.test(texto)) {
        if (this.emRoteiro()) this.depois.push(() => this.linhaVazia(texto));
        else this.linhaVazia(texto);
        return;
      }
      this.enfileira(() => this.comando(texto));
    });
    $("comando").addEventListener("keydown", (ev) => {
      if (ev.key !== "ArrowUp" && ev.key !== "ArrowDown") return;
      ev.preventDefault();
      // The line being typed is kept, to come back to below the newest.
      if (this.naHistoria === this.digitadas.length) this.rascunho = $("comando").value;
      this.naHistoria += ev.key === "ArrowUp" ? -1 : 1;
      this.naHistoria = Math.max(0, Math.min(this.digitadas.length, this.naHistoria));
      $("comando").value = this.digitadas[this.naHistoria] ?? this.rascunho;
    });
    // A text field drops line breaks: a pasted text that has one is run
    // at once, as the console would read it, one command per line. The
    // Priority and Name fields hold one line: their insere takes the
    // paste's first line, and no later line is run as a command.
    for (const id of ["comando", "prioridade", "nome"]) {
      $(id).addEventListener("paste", (ev) => {
        const colado = ev.clipboardData.getData("text/plain");
        const campo = $(id);
        const texto = campo.value.slice(0, campo.selectionStart) + colado +
          campo.value.slice(campo.selectionEnd);
        // One line the console takes is left to the field. One longer than
        // it takes is run at once as the others are, and refused: a field
        // holding megabytes would hold the browser.
        if (!/[\r\n]/.test(colado) && !maiorQueALinha(texto)) return;
        ev.preventDefault();
        campo.value = "";
        if (id === "comando") return this.roda(texto);
        const [primeira, ...resto] = linhasDe(texto);
        const valor = primeira ?? "";
        const deixadas = resto.length;
        this.enfileira(() => {
          this.comando(this.curta("insere", id === "prioridade" ? valor : $("prioridade").value,
                                  id === "nome" ? valor : $("nome").value));
          if (deixadas) {
            this.mostraResposta(this.resposta.saida, this.resposta.erros,
              `A field holds one line: the ${vezes(deixadas, "line", "lines")} after the first in the paste ` +
              `${deixadas === 1 ? "was" : "were"} not run.`);
          }
        });
      });
    }
    $("segue-roteiro").addEventListener("click", () => {
      const resto = this.restoDoRoteiro;
      if (resto) this.roda(resto);
    });
    $("retira").addEventListener("click", () => this.enfileira(() => this.comando("retira")));
    $("demonstracao").addEventListener("click", () => this.enfileira(() => {
      this.novaFila();
      for (const [nome, prio] of DEMONSTRACAO) this.comando(`insere ${prio} ${nome}`, false);
      this.comando("retira", false);
    }));
    $("esvazia").addEventListener("click", () => this.enfileira(() => this.novaFila()));
    // A script still running ends first: Back is from the state it reaches.
    $("volta").addEventListener("click", () => this.enfileira(() => this.vai(this.atual - 1)));
    $("avanca").addEventListener("click", () => this.enfileira(() => this.vai(this.atual + 1)));
    $("curta").addEventListener("submit", (ev) => ev.preventDefault());
    for (const botao of $("curta").querySelectorAll("button")) {
      botao.addEventListener("click", () => {
        const linha = this.curta(botao.dataset.verbo, $("prioridade").value, $("nome").value);
        this.enfileira(() => this.comando(linha));
      });
    }
    $("proximo").addEventListener("click", () => this.anda(1));
    $("pula").addEventListener("click", () => this.anda(this.quadros.length));
    $("toca").addEventListener("click", () => this.toca());
    $("para").addEventListener("click", () => this.para());
    $("resto").addEventListener("click", () => this.correResto());
    // A new speed holds from the next move on, during Play too.
    $("velocidade").addEventListener("input", () => {
      this.falaVelocidade();
      if (this.relogio) this.agenda(this.relogioFaz);
    });
    $("resposta").addEventListener("scroll", () => { this.respostaRolada = $("resposta").scrollTop > 0; });
    // The box's size as last laid out, to tell without laying the page out
    // again whether the tree fits in it.
    // The tree's box no taller than the window less the controls and the
    // words above it: with the section at the top of the window, the
    // words of a move and the moving node are in one view.
    const ajusta = () => {
      const caixa = $("caixa-arvore");
      const acima = ["titulo-arvore", "lances", "porque"].reduce((t, i) => t + $(i).offsetHeight, 0);
      const altura = Math.max(innerHeight * 0.4, innerHeight - acima - 32);
      caixa.style.maxHeight = `${altura}px`;
      // The width the tree has without the overview beside it: the
      // overview comes only for a tree wider than that, and never takes
      // the width a whole tree needs.
      const vista = caixa.parentNode, visao = $("visao"), estilo = getComputedStyle(vista);
      const aoLado = !visao.hasAttribute("hidden") && estilo.flexDirection !== "column";
      const largura = caixa.clientWidth +
        (aoLado ? visao.getBoundingClientRect().width + (parseFloat(estilo.columnGap) || 0) : 0);
      this.caixa = { largura, altura };
      this.desenho = null;
      this.mostra();
    };
    const observador = new ResizeObserver(ajusta);
    for (const id of ["caixa-arvore", "lances"]) observador.observe($(id));
    addEventListener("resize", ajusta);
    $("caixa-arvore").addEventListener("scroll", () =>
      mostraJanela($("visao"), $("caixa-arvore"), this.medidaDaVisao));
    $("visao").addEventListener("click", (ev) => {
      const r = $("visao").getBoundingClientRect(), caixa = $("caixa-arvore");
      caixa.scrollLeft = ((ev.clientX - r.left) / r.width) * caixa.scrollWidth - caixa.clientWidth / 2;
      caixa.scrollTop = ((ev.clientY - r.top) / r.height) * caixa.scrollHeight - caixa.clientHeight / 2;
    });
  }

  curta(verbo, prioridade, nome) {
    return linhaDoComando(COMANDOS.find((c) => c.palavra === verbo), { prioridade, nome });
  }
}

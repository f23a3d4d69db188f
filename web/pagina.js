// SPDX-License-Identifier: MIT
// The page around the console compiled to WebAssembly. Every command goes
// through the console's own loop (pagina_roda); the heap is read through
// consultaPosicao_FilaPrio, and the moves of a change are the ones the
// module reports from its two moves. What the page adds is only what a
// page needs: history, drawing, and the words for each move. This file
// holds the page's state and the running of one line; each other concern
// is a file of its own, its methods put on Pagina below:
//   sessao.js    the session kept across a reload, and begun anew
//   historia.js  the states, Back and Forward, and a trap recovered from
//   roteiro.js   a script played line by line, or run at once
//   relogio.js   Play, Pause and Step through a change's moves
//   eventos.js   the controls' events
//   tela.js      the state and the answer drawn
//   ganchos.js   what the browser test reads and drives
class Pagina {
  // m is the module to run in; criaModulo makes another when it traps.
  constructor(m, reserva) {
    this.console = new Console(m);
    this.console.recomeca(1);
    this.reserva = reserva;
    this.pedeReserva();
    // Every state since the page was opened: the line that led to it, null
    // meaning a new, empty queue, the answer it got, and for every so many
    // the queue kept as inserts (ponto). The queue has no copy: a state is
    // rebuilt from the last one kept and the lines after it.
    this.historia = [];
    this.atual = 0;
    // Lines run so far, numbered as fila_triagem numbers a session's lines.
    this.linhas = 0;
    // The queue the first state starts from, kept as inserts: none, but in
    // a session found again without its states.
    this.base = null;
    this.digitadas = [];
    this.naHistoria = 0;
    this.rascunho = "";
    this.quadros = [];
    this.lance = 0;
    this.relogio = null;
    // A script: the lines left, how it goes ("tocando", its changes played;
    // "corrido", run at once; "pausado"), and what was asked while it ran,
    // to be done after it.
    this.roteiro = [];
    this.modo = "";
    this.depois = [];
    this.$ = (id) => document.getElementById(id);
    this.fonte = new Fonte();
    this.cenario = new Cenario(this);
    this.custo = new Custo(this);
    this.pratica = new Pratica(this);
    this.liga();
    this.falaVelocidade();
    this.retomaSessao();
    this.mostra();
    this.cenario.abreEndereco();
  }

  // The line's bytes as the module is given them: a line longer than the
  // console takes is cut two bytes past its limit, where it is still too
  // long, even less a CR before its end; the console refuses it all the
  // same, and numbers it, and the whole of it never has to fit in the
  // module's memory.
  bytesDaLinha(texto) {
    // A text is cut before it is encoded: its first MAIOR_LINHA + 2
    // characters make at least as many bytes, and only its last one can
    // be half of a pair.
    const linha = typeof texto === "string" ? new TextEncoder().encode(texto.slice(0, MAIOR_LINHA + 3)) : texto;
    const corte = Math.min(linha.length, MAIOR_LINHA + 2);
    const bytes = new Uint8Array(corte + 1);
    bytes.set(linha.subarray(0, corte));
    bytes[corte] = 10;
    return bytes;
  }

  // desenha: draw the state now; a script run at once draws once a slice.
  comando(texto, anima = true, desenha = true) {
    // A line of a script run at once needs of the queue only its size,
    // and whether it changed, which the module tells: the array is read
    // for a change to be played or drawn.
    const antes = anima || desenha ? this.console.array() : null;
    const tamanhoAntes = antes ? antes.length : this.console.tamanho();
    const bytes = this.bytesDaLinha(texto);
    this.linhas++;
    const feito = this.rodaSeguro(bytes);
    if (!feito) {
      this.quadros = [];
      this.paraRelogio();
      this.mostra();
      return { saiu: false };
    }
    const depois = antes ? this.console.array() : null;
    const tamanhoDepois = depois ? depois.length : this.console.tamanho();
    const saida = UTF8.decode(feito.saida), erros = UTF8.decode(feito.erros);
    // A script's lines are drawn by the script, once a slice or a change.
    if (this.emRoteiro()) {
      this.juntaResposta(saida, erros);
    } else {
      this.resposta = { saida, erros, cortadas: 0 };
      this.mostraResposta(saida, erros, feito.saiu ? SAI : "");
    }
    // A state is a queue: a line that changes nothing, refused or not, makes none.
    if (this.console.mudou()) {
      this.acrescenta(bytes, saida, erros);
      this.custo.anota(this.historia[this.atual - 1], tamanhoAntes, tamanhoDepois, feito.relatos);
    } else {
      this.cenario.anota(bytes, erros !== "", feito.saiu);
    }
    const estados = anima ? quadrosDosRelatos(antes, depois, feito.relatos) : null;
    this.quadros = estados && estados.length > 1 ? estados : [];
    this.ultimosRelatos = feito.relatos;
    this.linhaDosRelatos = typeof texto === "string" ? texto : UTF8.decode(texto);
    this.palavras = estados ? estados[estados.length - 1].palavras : [];
    this.lance = 0;
    this.paraRelogio();
    if (desenha) this.mostra();
    return feito;
  }

  // An empty line: run, as the console numbers it, and kept for a saved
  // script; the change and the answer shown stay as they are.
  linhaVazia(texto) {
    const bytes = this.bytesDaLinha(texto);
    this.linhas++;
    if (this.rodaSeguro(bytes)) this.cenario.anota(bytes, false, false);
    this.guardaLogo();
  }
}

// Each concern's methods on the page, none of them named twice.
for (const parte of [Sessao, Historia, Roteiro, Relogio, Eventos, Tela, Ganchos]) {
  for (const nome of Object.getOwnPropertyNames(parte.prototype)) {
    if (nome === "constructor") continue;
    if (nome in Pagina.prototype) throw new Error(`Pagina.${nome} is defined twice`);
    Pagina.prototype[nome] = parte.prototype[nome];
  }
}

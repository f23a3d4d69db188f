// SPDX-License-Identifier: MIT
// What the browser test reads and drives: the page's own calls, and the
// module's reports as the page received them.

class Ganchos {
  // What the browser test reads and drives.
  api() {
    const relatos = () => (this.ultimosRelatos || []).map((p) => [p.tipo, p.a, p.b, p.prioA, p.prioB, p.linha]);
    return {
      rodaBytes: (lista) => {
        const feito = this.console.roda(Uint8Array.from(lista));
        this.mostra();
        return { saida: [...feito.saida], erros: [...feito.erros] };
      },
      recomeca: () => { this.recomecaSessao(); this.mostra(); },
      comando: (texto) => { this.comando(texto); },
      roda: (texto) => this.roda(texto),
      array: () => this.console.array().map((e) => [e.prio, e.nome]),
      quadros: () => this.quadros.map((s) => s.array.map((e) => [e.prio, e.nome])),
      palavras: () => this.quadros.map((s) => textoDe(s.palavras)),
      relatos,
      relatosDoModulo: () => relatos().map((r) => r.slice(0, 5)),
      // The lines of the comparisons the module evaluated in the last command.
      comparacoes: () => {
        const m = this.console.m, inicio = m._pagina_comparacoes() >> 2;
        return [...m.HEAP32.subarray(inicio, inicio + Math.min(m._pagina_total_comparacoes(), MAXIMO_DE_RELATOS))];
      },
      funcoes: () => this.fonte.funcoes.map((f) => [f.nome, f.inicio, f.fim]),
      memoria: () => this.console.memoria(),
      armaFalha: () => { this.console.falhaArmada = true; },
      temReserva: () => Boolean(this.reserva),
      pagina: this,
    };
  }
}

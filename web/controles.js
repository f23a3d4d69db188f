// SPDX-License-Identifier: MIT
// The buttons of the commands that change the queue, made from the
// console's command table when the page starts, so that a command the
// console has is a button here with nothing typed twice: one that takes
// no word goes first among the other controls, by its word's id (retira);
// one that takes words goes in the form of the Priority and Name fields,
// which it is run with, the first of them the form's default, run by Enter
// in a field. The command line's example is that one, with the fields'
// first values.
function poeComandos() {
  const $ = (id) => document.getElementById(id);
  const botao = (c, tipo) => Object.assign(document.createElement("button"), { type: tipo, textContent: c.palavra });
  const mudam = COMANDOS.filter((c) => c.muda);
  const soltos = mudam.filter((c) => c.argumentos.length === 0);
  $("botoes").prepend(...soltos.map((c) => Object.assign(botao(c, "button"), { id: c.palavra })));
  const comCampos = mudam.filter((c) => c.argumentos.length > 0);
  $("curta").append(...comCampos.map((c, i) => {
    const b = botao(c, i === 0 ? "submit" : "button");
    b.dataset.verbo = c.palavra;
    return b;
  }));
  $("comando").placeholder = linhaDoComando(comCampos[0], { prioridade: $("prioridade").value, nome: $("nome").value });
}

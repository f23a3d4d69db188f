// SPDX-License-Identifier: MIT
// The page starts once its two modules are made: one to run in, one kept
// in reserve for when the first traps.
Promise.all([criaModulo(), criaModulo()]).then(([m, reserva]) => {
  leFatos(m);
  poeComandos();
  window.fila = new Pagina(m, reserva).api();
  document.body.dataset.pronta = "1";
});

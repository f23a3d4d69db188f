// SPDX-License-Identifier: MIT
// The page's words that several of its parts use.

// What sai does here, said where a line of it is met.
const SAI = "sai ends fila_triagem; on this page it ends only the script it is in, and the page goes on.";

// A text's lines, as the console reads them: a last empty one, after the
// last line break, is none.
const linhasDe = (texto) => texto.split("\n").filter((l, i, todas) => l !== "" || i < todas.length - 1);
// A count and its noun: "1 line", "2 lines".
const vezes = (n, uma, varias) => `${n} ${n === 1 ? uma : varias}`;
// Whether a line is longer than the console takes: a text has at least as
// many bytes as characters.
const maiorQueALinha = (texto) => texto.length > MAIOR_LINHA || new TextEncoder().encode(texto).length > MAIOR_LINHA;

// A short account of a command's answer for screen readers: a listing of
// a hundred lines is not read out line by line, nor a line of a thousand
// bytes; the full text stays on the page.
const LETRAS_NO_RESUMO = 120;
function resumo(saida, erros) {
  const partes = [];
  for (const [texto, varios] of [[saida, "lines of output"], [erros, "refusals"]]) {
    const lidas = linhasDe(texto);
    if (lidas.length === 0) continue;
    if (lidas.length <= 2) partes.push(lidas.join(". "));
    else partes.push(`${lidas.length} ${varios}, the first: ${lidas[0]}`);
  }
  const texto = partes.join(". ") || "Done, no output.";
  return texto.length > LETRAS_NO_RESUMO ? texto.slice(0, LETRAS_NO_RESUMO - 1) + "…" : texto;
}

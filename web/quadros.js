// SPDX-License-Identifier: MIT
// The states a change is shown in, move by move, from the reports the
// module made of it.

// The states a change went through, from the reports of its walk: the
// array a before it, b after it. The moving entry is the one found where
// the walk ended; it is shown at the walk's start, and each move puts it
// in the place of the parent (or child) that the module shifted into its
// hole. Each state has the words of the comparisons that led to it, its
// sentences apart (frases) and joined (palavras). Null when the reports
// do not lead from a to b.
function quadrosDosRelatos(a, b, relatos) {
  if (!relatos || relatos.length === 0) return null;
  let buraco = -1;
  for (const p of relatos) {
    if (p.tipo === RELATO.inicio_subida || p.tipo === RELATO.inicio_descida) buraco = p.a;
    else if (p.tipo === RELATO.sobe || p.tipo === RELATO.desce) buraco = p.b;
  }
  const movido = b[buraco];
  if (!movido) return null;
  // The array as the state being made shows it.
  const arranjo = a.slice(0, b.length);
  while (arranjo.length < b.length) arranjo.push(movido);
  const quadros = [];
  const quem = frase`${N(movido.nome)} (${movido.prio})`;
  const subida = relatos.some((p) => p.tipo === RELATO.inicio_subida);
  buraco = relatos[0].a;
  arranjo[buraco] = movido;
  const caminho = [buraco];
  let palavras = [frase`${quem} starts at [${buraco}].`], escolha = [];
  const fecha = (onde) => {
    quadros.push({ array: arranjo.slice(), movendo: onde, caminho: caminho.slice(),
                   palavras: juntaFrases(palavras), frases: palavras });
    palavras = [];
  };
  // A move ends the state before it: the entry at b and the moving one
  // change places, and the words that made the move begin the next state.
  const move = (p, outro, porque) => {
    fecha(buraco);
    palavras.push(porque);
    arranjo[p.a] = outro;
    arranjo[p.b] = movido;
    buraco = p.b;
    caminho.push(buraco);
  };
  // Which child was the larger, said once with the comparison it led to.
  const qualFilho = () => {
    const dito = escolha.length ? frase` (${escolha})` : [", the only one"];
    escolha = [];
    return dito;
  };
  for (const p of relatos) {
    const outro = arranjo[p.b];
    switch (p.tipo) {
      case RELATO.inicio_subida:
      case RELATO.inicio_descida:
        if (p.a !== buraco) return null;
        break;
      case RELATO.sobe:
        move(p, outro, p.prioB === p.prioA
          ? frase`It rises past its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} = ${p.prioA}, and an equal parent is passed.`
          : frase`It rises past its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} < ${p.prioA}.`);
        break;
      case RELATO.fica_sob_pai:
        palavras.push(frase`It stays below its parent [${p.b}] ${N(outro.nome)}: ${p.prioB} > ${p.prioA}, a strictly larger parent.`);
        break;
      case RELATO.escolhe_filho:
        escolha = p.prioB > p.prioA
          ? frase`the right one, [${p.b}]: ${p.prioB} > ${p.prioA}`
          : p.prioB === p.prioA
            ? frase`the left one on a tie, [${p.a}]: ${p.prioA} = ${p.prioB}`
            : frase`the left one, [${p.a}]: ${p.prioA} > ${p.prioB}`;
        break;
      case RELATO.desce:
        move(p, outro, frase`It sinks below the larger child [${p.b}] ${N(outro.nome)}${qualFilho()}: ${p.prioB} > ${p.prioA}.`);
        break;
      case RELATO.fica_sobre_filho:
        palavras.push(frase`It stays above the larger child [${p.b}] ${N(outro.nome)}${qualFilho()}: ${p.prioA} ${p.prioA === p.prioB ? "=" : ">"} ${p.prioB}, not strictly smaller.`);
        break;
      default:
        return null;
    }
  }
  if (subida && buraco === 0) palavras.push(["It is at the root."]);
  if (!subida && 2 * buraco + 1 >= b.length) palavras.push(["It has no child here."]);
  fecha(buraco);
  if (quadros[quadros.length - 1].array.some((e, k) => e.chave !== b[k].chave)) return null;
  return quadros;
}

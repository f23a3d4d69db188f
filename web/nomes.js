// SPDX-License-Identifier: MIT
// Names among the page's words, isolated wherever they are shown.

// Words shown with names in them are kept as parts, each name a part of
// its own ({ nome }), so that wherever they are shown a name is isolated:
// a right-to-left name, or one holding U+202E, cannot turn the words
// around it. frase`...` makes the parts of a template, its values names.
const N = (nome) => ({ nome });
function frase(cadeias, ...valores) {
  const partes = [];
  cadeias.forEach((c, i) => {
    if (c) partes.push(c);
    if (i < valores.length) {
      const v = valores[i];
      if (Array.isArray(v)) partes.push(...v);
      else partes.push(typeof v === "object" ? v : String(v));
    }
  });
  return partes;
}
// Sentences of parts as one, a space between two.
const juntaFrases = (frases) => frases.flatMap((f, i) => (i ? [" ", ...f] : f));
const textoDe = (partes) => partes.map((p) => (typeof p === "string" ? p : p.nome)).join("");

// The parts as nodes: a name in a <bdi>; junta: after what is there.
function poe(elemento_, partes, junta = false) {
  elemento_[junta ? "append" : "replaceChildren"](...partes.map((p) => {
    if (typeof p === "string") return p;
    const b = document.createElement("bdi");
    b.textContent = p.nome;
    return b;
  }));
}

// The console's words with what came from its input isolated: a name ends
// each line that shows one ("Nome: ", and arvore's "[k] prio "), and a
// refusal quotes the words it refuses.
const NOME_NO_FIM = /^((?:.*?\tNome: )|(?:[│├└─ ]*\[\d+\] -?\d+ ))(.*)$/;
const CITADO = /('(?:[^'\\]|\\.)*')/;
function isola(texto) {
  const partes = [];
  for (const linha of texto.split(/(?<=\n)/)) {
    const fim = linha.endsWith("\n") ? "\n" : "";
    const corpo = fim ? linha.slice(0, -1) : linha;
    const m = NOME_NO_FIM.exec(corpo);
    if (m) {
      partes.push(m[1], N(m[2]), fim);
      continue;
    }
    corpo.split(CITADO).forEach((pedaco, i) => partes.push(i % 2 ? N(pedaco) : pedaco));
    partes.push(fim);
  }
  return partes.filter((p) => p !== "");
}

const rotulo = (k, e) => frase`[${k}] ${e.prio} ${N(e.nome)}`;

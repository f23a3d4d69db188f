// SPDX-License-Identifier: MIT
// The module's interface: the facts it defines, read once, and a console
// run in one instance of it. The page's script starts here: this file is
// the first of those joined into one.
"use strict";

const LATIN1 = new TextDecoder("latin1");
// A name may begin with U+FEFF: it is kept, as the console keeps it.
const UTF8 = new TextDecoder("utf-8", { ignoreBOM: true });

// Bytes as a string of one character each, and back: exactly, whatever
// they are.
function emBinario(bytes) {
  let texto = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    texto += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return texto;
}
const deBinario = (texto) => Uint8Array.from(texto, (c) => c.charCodeAt(0));

// What the module defines, read from it when the page starts (pagina_fatos
// in fila_web.cpp): the kinds of its move reports by name (RELATO.sobe; the
// list is in src/passos.h), the ints in a report and how many reports are
// kept, a name's room, the queue's capacity, the longest line the console
// takes, the demonstration's patients, and the console's command table
// (console/comandos.cpp), a row a command in the order the help lists
// them: { palavra, argumentos: ["prioridade", "nome"] in the order the
// command takes them, muda: whether it may change the queue, operacao:
// the queue's operation it is built on }.
const RELATO = {};
let CAMPOS_DO_RELATO, MAXIMO_DE_RELATOS, TAMANHO_NOME, CAPACIDADE, MAIOR_LINHA, DEMONSTRACAO, COMANDOS;

function leFatos(m) {
  const fatos = JSON.parse(m.UTF8ToString(m._pagina_fatos()));
  Object.freeze(Object.assign(RELATO, fatos.relatos));
  ({ campos_do_relato: CAMPOS_DO_RELATO, maximo_de_relatos: MAXIMO_DE_RELATOS,
     tamanho_nome: TAMANHO_NOME, capacidade: CAPACIDADE, maior_linha: MAIOR_LINHA,
     demonstracao: DEMONSTRACAO } = fatos);
  COMANDOS = Object.freeze(fatos.comandos.map((c) => Object.freeze(c)));
}

// The row of the first command built on the queue's operation named operacao.
const comandoDaOperacao = (operacao) => COMANDOS.find((c) => c.operacao === operacao);
// A command's line: its word, then the words it takes, each from valores
// by its name (valores.prioridade, valores.nome), one space apart.
const linhaDoComando = (c, valores) => [c.palavra, ...c.argumentos.map((a) => valores[a])].join(" ");

// The console in one instance of the module: one run of lines, and the
// array it leaves.
class Console {
  constructor(m) {
    this.m = m;
    this.nome = m._malloc(TAMANHO_NOME);
    this.prio = m._malloc(4);
    // For the browser test: a module that has trapped once traps on every
    // call, as one whose memory a fault has damaged would.
    this.falhaArmada = false;
  }
  // A console the module cannot make is a module that cannot go on: the
  // page treats it as a trap.
  recomeca(numero) {
    if (this.m._pagina_recomeca(numero) !== 1) throw new Error("the queue cannot be created");
  }
  bytes(ponteiro, n) { return this.m.HEAPU8.slice(ponteiro, ponteiro + n); }
  roda(bytes) {
    const m = this.m;
    if (this.falhaArmada) m._pagina_falha();
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    m._pagina_roda(p, bytes.length);
    m._free(p);
    const total = m._pagina_total_relatos();
    const inicio = m._pagina_relatos() >> 2, relatos = [];
    for (let i = 0; i < Math.min(total, MAXIMO_DE_RELATOS); i++) {
      const [tipo, a, b, prioA, prioB, linha] =
        m.HEAP32.subarray(inicio + CAMPOS_DO_RELATO * i, inicio + CAMPOS_DO_RELATO * (i + 1));
      relatos.push({ tipo, a, b, prioA, prioB, linha });
    }
    return {
      saida: this.bytes(m._pagina_saida(), m._pagina_tamanho_saida()),
      erros: this.bytes(m._pagina_erros(), m._pagina_tamanho_erros()),
      saiu: m._pagina_saiu() === 1,
      relatos: total > MAXIMO_DE_RELATOS ? null : relatos,
    };
  }
  // The array, entry by entry; chave tells entries apart byte for byte.
  array() {
    const m = this.m, fp = m._pagina_fila(), a = [];
    for (let k = 0; m._consultaPosicao_FilaPrio(fp, k, this.nome, this.prio) === 1; k++) {
      const fim = m.HEAPU8.indexOf(0, this.nome);
      const bytes = m.HEAPU8.subarray(this.nome, fim);
      const prio = m.HEAP32[this.prio >> 2];
      a.push({ nome: UTF8.decode(bytes), prio, chave: prio + " " + LATIN1.decode(bytes) });
    }
    return a;
  }
  // The queue as the inserts that rebuild its array exactly; null when it
  // cannot be rebuilt that way.
  ponto() {
    const n = this.m._pagina_ponto();
    return n < 0 ? null : this.bytes(this.m._pagina_texto(), n);
  }
  // A word as the console quotes it in its messages.
  cita(texto) {
    const bytes = new TextEncoder().encode(texto), m = this.m;
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    const n = m._pagina_cita(p, bytes.length);
    m._free(p);
    return UTF8.decode(this.bytes(m._pagina_texto(), n));
  }
  // Whether the last run changed the queue, and its size.
  mudou() { return this.m._pagina_mudou() === 1; }
  tamanho() { return this.m._pagina_tamanho(); }
  emOrdem() { return this.m.UTF8ToString(this.m._pagina_em_ordem()); }
  arvore() { return this.m.UTF8ToString(this.m._pagina_arvore()); }
  memoria() { return this.m._pagina_memoria(); }
}

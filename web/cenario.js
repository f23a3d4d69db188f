// SPDX-License-Identifier: MIT
// A session to hand out: saved as a script in fila_triagem's own format,
// which fila_triagem runs to the page's outputs, opened again from a script
// or from a journal the user chooses, and put in the page's address as a
// link that opens the same states. Nothing leaves the browser: a file is
// saved through a Blob and read with the File API, and a link lives in the
// address's fragment, which is never sent anywhere.

// A file opened is read up to this many bytes: past them, a script's lines
// are not run, and a journal is not opened at all.
const MAIOR_ARQUIVO = 1 << 20;
// The longest address a link is made for: past it, the page says so and
// offers the file instead.
const MAIOR_ENDERECO = 8192;
// The fragment of a link: this, then the script in base64url.
const PREFIXO_DO_ENDERECO = "#cenario=";
const NOME_DO_ROTEIRO = "cenario.txt";
// A script's last line, a comment to fila_triagem, that gives the page the
// states of the session it was saved from.
const MARCA = /^# fila\.html: state (\d{1,9}) of (\d{1,9})(?:; the first (\d{1,3}) lines are the queue it started from)?(?:; emptied at lines (\d{1,9}-\d{1,9}(?:, \d{1,9}-\d{1,9})*))?$/;
// A line that holds the place of one the saved script leaves out.
const LUGAR = Uint8Array.of(35, 10);
const FIM_DE_LINHA = 10;

// The lines of bytes, each without its FIM_DE_LINHA; a last line without one too.
function linhasDosBytes(bytes) {
  const linhas = [];
  let inicio = 0;
  while (inicio < bytes.length) {
    let fim = bytes.indexOf(FIM_DE_LINHA, inicio);
    if (fim < 0) fim = bytes.length;
    linhas.push(bytes.subarray(inicio, fim));
    inicio = fim + 1;
  }
  return linhas;
}

const comFimDeLinha = (linha) => {
  const bytes = new Uint8Array(linha.length + 1);
  bytes.set(linha);
  bytes[linha.length] = FIM_DE_LINHA;
  return bytes;
};
const juntaBytes = (partes) => {
  const bytes = new Uint8Array(partes.reduce((t, p) => t + p.length, 0));
  let onde = 0;
  for (const p of partes) { bytes.set(p, onde); onde += p.length; }
  return bytes;
};
const mesmosBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// What a script's last line says of its session, or null when it is not
// the page's, or says what no session of its n lines can be.
function leMarca(linha, n) {
  const m = MARCA.exec(UTF8.decode(linha));
  if (!m) return null;
  const [atual, total, base] = [1, 2, 3].map((i) => Number(m[i] || 0));
  const vazias = m[4] ? m[4].split(", ").map((f) => f.split("-").map(Number)) : [];
  let antes = base;
  for (const [de, ate] of vazias) {
    if (de <= antes || ate < de || ate > n) return null;
    antes = ate;
  }
  if (atual > total || total > n || base > Math.min(n, CAPACIDADE)) return null;
  return { atual, total, base, vazias };
}

class Cenario {
  constructor(pagina) {
    this.p = pagina;
    // The lines that made no state, each run of the same line at the same
    // state as one: its bytes, the numbers of its first and last lines, the
    // state it ran at, and whether it was refused. sai makes none: a saved
    // script never ends where the page went on.
    this.registro = [];
    const $ = pagina.$;
    $("salva").addEventListener("click", () => this.salva());
    $("endereco").addEventListener("click", () => this.poeNoEndereco());
    for (const [id, abre] of [["abre-roteiro", (b, n, c) => this.abreRoteiro(b, n, c)],
                              ["abre-diario", (b, n, c) => this.abreDiario(b, n, c)]]) {
      $(id).addEventListener("change", async () => {
        const arquivo = $(id).files[0];
        $(id).value = "";
        if (!arquivo) return;
        const bytes = new Uint8Array(await arquivo.slice(0, MAIOR_ARQUIVO + 1).arrayBuffer());
        abre(bytes.subarray(0, MAIOR_ARQUIVO), arquivo.name, bytes.length > MAIOR_ARQUIVO);
      });
    }
    // The sessions that a link opened over, by the address they had: the
    // browser's Back to that address brings its session back, and Forward
    // the link's again.
    this.deixadas = new Map();
    addEventListener("hashchange", (ev) => {
      if (!this.deixadas.has(location.href)) return this.abreEndereco(true, ev.oldURL);
      this.p.enfileira(() => {
        const volta = this.deixadas.get(location.href);
        this.deixadas.delete(location.href);
        if (this.emUso()) this.deixadas.set(ev.oldURL, this.sessao());
        this.restaura(volta);
        this.p.mostraResposta("", "", "The session this address had is back, as it was left.");
      });
    });
  }

  emUso() { return Boolean(this.p.linhas || this.p.historia.length); }

  // The session as it is, to be put back as it was: its states are never
  // changed in place, only dropped or added to.
  sessao() {
    const p = this.p;
    return { historia: p.historia, atual: p.atual, linhas: p.linhas, base: p.base, registro: this.registro };
  }

  restaura(s) {
    const p = this.p;
    Object.assign(p, { historia: s.historia, atual: s.atual, linhas: s.linhas, base: s.base, quadros: [],
                       palavras: [] });
    this.registro = s.registro;
    p.reconstroi(p.atual);
    p.mostra();
  }

  // Line bytes, a line that made no state, run at the state shown.
  anota(bytes, recusada, saiu) {
    if (saiu) return;
    const numero = this.p.linhas, estado = this.p.atual, ultimo = this.registro[this.registro.length - 1];
    if (ultimo && ultimo.ate === numero - 1 && ultimo.estado === estado && mesmosBytes(ultimo.bytes, bytes)) {
      ultimo.ate = numero;
      return;
    }
    this.registro.push({ bytes, de: numero, ate: numero, estado, recusada });
  }

  // The lines that empty the queue, one remove a patient, as the saved
  // script holds "Empty the queue".
  remocoes() {
    // The inserts are as the journal writes them, one space after each
    // word before the name; a name's bytes are kept as they are.
    const insere = comandoDaOperacao("insere_FilaPrio"), remove = comandoDaOperacao("removePaciente_FilaPrio");
    const antes = insere.argumentos.indexOf("nome") + 1;
    return linhasDosBytes(this.p.console.ponto() || new Uint8Array()).map((linha) => {
      let nome = 0;
      for (let k = 0; k < antes; k++) nome = linha.indexOf(32, nome) + 1;
      return comFimDeLinha(deBinario(linhaDoComando(remove, { nome: emBinario(linha.subarray(nome)) })));
    });
  }

  guarda() {
    return {
      numeros: this.p.historia.map((h) => h.numero),
      remocoes: this.p.historia.map((h) => (h.remocoes ? h.remocoes.map(emBinario) : null)),
      registro: this.registro.map((r) => [emBinario(r.bytes), r.de, r.ate, r.estado, r.recusada]),
    };
  }

  // What guarda kept, put back on the states found again.
  retoma(guardado) {
    this.p.historia.forEach((h, i) => {
      h.numero = guardado.numeros[i];
      if (guardado.remocoes[i]) h.remocoes = guardado.remocoes[i].map(deBinario);
    });
    this.registro = guardado.registro.map(([bytes, de, ate, estado, recusada]) =>
      ({ bytes: deBinario(bytes), de, ate, estado, recusada }));
  }

  // The session as a script that fila_triagem runs to the page's outputs:
  // line m of it is the page's line m, or "#" where that line is not on
  // the way to the last state, and a last line gives the page the states;
  // and whether any line it runs is refused, as the status it then exits with.
  roteiro() {
    const p = this.p, h = p.historia, partes = [];
    const base = p.base ? linhasDosBytes(p.base).length : 0;
    if (base) partes.push(p.base);
    let i = 0, r = 0, recusada = false;
    for (let m = base + 1; m <= p.linhas; m++) {
      // The states made before line m: the one line m runs at.
      while (i < h.length && h[i].numero < m) i++;
      while (r < this.registro.length && this.registro[r].ate < m) r++;
      const e = h[i], reg = this.registro[r];
      if (e && e.linha && e.numero === m) {
        partes.push(e.linha);
      } else if (e && !e.linha && e.numero - e.remocoes.length < m) {
        partes.push(e.remocoes[m - 1 - e.numero + e.remocoes.length]);
      } else if (reg && reg.de <= m && reg.estado === i) {
        partes.push(reg.bytes);
        recusada = recusada || reg.recusada;
      } else {
        partes.push(LUGAR);
      }
    }
    const vazias = h.filter((e) => !e.linha).map((e) => `${e.numero - e.remocoes.length + 1}-${e.numero}`);
    const marca = `# fila.html: state ${p.atual} of ${h.length}` +
      (base ? `; the first ${base} lines are the queue it started from` : "") +
      (vazias.length ? `; emptied at lines ${vazias.join(", ")}` : "");
    partes.push(comFimDeLinha(new TextEncoder().encode(marca)));
    return { bytes: juntaBytes(partes), recusada };
  }

  // What is shown now, with a note of the page's.
  avisa(aviso) {
    this.p.mostraResposta(this.p.$("saida").textContent, this.p.$("recusa").textContent, aviso);
  }

  salva() {
    const { bytes, recusada } = this.roteiro();
    if (this.baixado) URL.revokeObjectURL(this.baixado);
    this.baixado = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
    const a = document.createElement("a");
    a.href = this.baixado;
    a.download = NOME_DO_ROTEIRO;
    a.click();
    this.avisa(`Saved as ${NOME_DO_ROTEIRO}: fila_triagem runs it to this session's outputs, ` +
      `and exits with status ${recusada ? "1, as lines are refused" : "0"}.`);
  }

  poeNoEndereco() {
    const { bytes } = this.roteiro();
    const sem = location.href.split("#")[0];
    const endereco = sem + PREFIXO_DO_ENDERECO +
      btoa(emBinario(bytes)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    if (endereco.length > MAIOR_ENDERECO) {
      // No link rather than a broken one, nor an old one left standing.
      history.replaceState(null, "", sem);
      this.avisa(`A link cannot hold this session: it would be ${endereco.length} characters long, ` +
        `more than the ${MAIOR_ENDERECO} a link is made for. Save it as a script instead.`);
      this.p.$("salva").focus();
      return;
    }
    history.replaceState(null, "", endereco);
    this.avisa(`The page's address now holds this session (${endereco.length} characters): ` +
      "opened, it gives the same states.");
  }

  // The session in the address, when the page is opened with one and has
  // none of its own, or when the address changes to one.
  // anterior: the address before it changed.
  abreEndereco(mudou = false, anterior = "") {
    if (!location.hash.startsWith(PREFIXO_DO_ENDERECO)) return;
    if (!mudou && this.emUso()) return;
    const recusa = (porque) => this.p.mostraResposta("", "",
      `This link's session cannot be opened: ${porque}. The page is as it was.`);
    if (location.href.length > MAIOR_ENDERECO)
      return recusa(`it is ${location.href.length} characters long, more than the ${MAIOR_ENDERECO} a link is made for`);
    const texto = location.hash.slice(PREFIXO_DO_ENDERECO.length);
    let bytes;
    try {
      bytes = deBinario(atob(texto.replace(/-/g, "+").replace(/_/g, "/")));
    } catch {
      return recusa("its text is not a script in base64url");
    }
    const linhas = linhasDosBytes(bytes);
    const marca = linhas.length ? leMarca(linhas[linhas.length - 1], linhas.length - 1) : null;
    if (!marca) return recusa("it does not end with the page's account of its states");
    this.p.enfileira(() => {
      const velha = this.emUso() ? this.sessao() : null;
      this.corre(linhas.slice(0, -1), marca, ["the link"], { velha, anterior });
    });
  }

  abreRoteiro(bytes, nome, cortado) {
    let linhas = linhasDosBytes(bytes);
    // A line cut by the bound is not run: the console never read it whole.
    if (cortado && bytes[bytes.length - 1] !== FIM_DE_LINHA) linhas = linhas.slice(0, -1);
    const marca = linhas.length ? leMarca(linhas[linhas.length - 1], linhas.length - 1) : null;
    if (marca) linhas = linhas.slice(0, -1);
    const aviso = cortado ? ` Only its first ${MAIOR_ARQUIVO} bytes were read: the lines after them were not run.` : "";
    this.p.enfileira(() => this.corre(linhas, marca, this.citado(nome), null, aviso));
  }

  // A new session: no line of the old one is kept.
  recomeca() {
    this.registro = [];
  }

  // A name as the console quotes a word in its messages, isolated as the
  // page isolates a quoted word of the console's: a name holding U+202E
  // cannot turn the words around it.
  citado(nome) { return [N(this.p.console.cita(nome))]; }

  // Runs the lines of a script as a new session, as a pasted script runs,
  // or at once for a link; with marca, the session it was saved from comes
  // back: its starting queue, its emptied queues, its state. nome: parts.
  // link: for a link, the session it opens over (velha, or null) and the
  // address it had (anterior). A link whose lines do not make the states
  // its last line tells of is refused, and the page is as it was.
  corre(linhas, marca, nome, link, aviso = "") {
    const p = this.p, deUmaVez = Boolean(link);
    p.recomecaSessao();
    this.falhas = 0;
    let entradas = linhas;
    if (marca && marca.base) {
      const base = juntaBytes(linhas.slice(0, marca.base).map(comFimDeLinha));
      const feito = p.console.roda(base);
      if (!feito.saida.length && !feito.erros.length && p.console.array().length === marca.base) {
        p.base = base;
        p.linhas = marca.base;
        entradas = linhas.slice(marca.base);
      } else {
        p.console.recomeca(1);
        this.falhas++;
      }
    }
    entradas = entradas.slice();
    for (const [de, ate] of marca ? marca.vazias : []) {
      for (let m = de; m <= ate; m++) entradas[m - 1 - p.linhas] = this.esvaziamento(linhas[m - 1], m - de, ate - de + 1);
    }
    const fim = () => {
      const feita = marca && !this.falhas && p.historia.length === marca.total;
      if (deUmaVez && !feita) {
        this.restaura(link.velha || this.sessaoVazia());
        return p.mostraResposta("", "", "This link's session cannot be opened: its lines do not make the " +
          "states its last line tells of. The page is as it was.");
      }
      if (deUmaVez && link.velha) this.deixadas.set(link.anterior, link.velha);
      // Stopped, or ended by sai: the lines run are what is shown.
      if (p.linhas !== linhas.length) return this.avisa([...p.partesDoAviso, " Opened ", ...nome, "."]);
      let nota = [`Opened `, ...nome, `: its ${linhas.length} lines were run as fila_triagem runs them.`];
      if (feita) {
        nota.push(` The session it holds is back, at state ${marca.atual} of ${marca.total}.`);
        p.quadros = [];
        if (deUmaVez) {
          // Every refusal of its lines, as fila_triagem gives them.
          const erros = p.resposta.erros;
          if (erros) nota.push(" fila_triagem refuses the same lines, and exits with status 1.");
          p.vai(marca.atual);
          const h = p.historia[marca.atual - 1];
          return p.mostraResposta(h ? h.saida : "", erros, [...nota, aviso]);
        }
        p.atual = marca.atual;
        p.reconstroi(marca.atual);
        p.mostra();
      } else if (marca) {
        nota.push(" Its last line tells of states that its lines do not give: the states are those they made.");
      }
      const antes = p.partesDoAviso || [];
      this.avisa([...antes, ...(antes.length ? [" "] : []), ...nota, aviso]);
    };
    p.roda(entradas);
    if (deUmaVez) p.correResto();
    if (p.emRoteiro()) p.depois.unshift(fim);
    else fim();
  }

  // The script's line of the kth of n removes that "Empty the queue" was
  // saved as: run as a line, and once the n have emptied the queue without a
  // word, one state of an emptied queue in place of theirs.
  esvaziamento(linha, k, n) {
    const p = this.p;
    const roda = () => {
      if (k === 0) this.desde = p.historia.length;
      const feito = p.comando(linha, false, false);
      const feitos = p.historia.slice(this.desde);
      if (k === n - 1 && feitos.length === n && p.atual === p.historia.length && !p.console.array().length &&
          feitos.every((h) => !h.saida)) {
        p.historia.length = this.desde;
        p.atual = this.desde;
        p.acrescenta(null, "", "");
        p.historia[p.atual - 1].remocoes = feitos.map((h) => h.linha);
      } else if (k === n - 1) {
        this.falhas++;
      }
      return feito;
    };
    // The line, for a session kept while it waits to run.
    roda.linha = linha;
    return roda;
  }

  sessaoVazia() {
    return { historia: [], atual: 0, linhas: 0, base: null, registro: [] };
  }

  // A journal, replayed by the console's own code: its queue is the new
  // session's first state, its inserts numbered as the lines a saved script
  // starts with; refused, the session is as it was.
  abreDiario(bytes, nome, cortado) {
    const p = this.p;
    p.enfileira(() => {
      const nomeCitado = this.citado(nome);
      if (cortado) {
        return p.mostraResposta("", "", ["The journal ", ...nomeCitado, " was not opened: it is larger than " +
          `${MAIOR_ARQUIVO} bytes, more than the page reads. The page is as it was.`]);
      }
      const m = p.console.m;
      const [pb, pn] = [bytes, juntaBytes([new TextEncoder().encode(nome), Uint8Array.of(0)])].map((b) => {
        const ponteiro = m._malloc(b.length + 1);
        m.HEAPU8.set(b, ponteiro);
        return ponteiro;
      });
      const n = m._pagina_le_diario(pb, bytes.length, pn);
      m._free(pb);
      m._free(pn);
      const erros = UTF8.decode(p.console.bytes(m._pagina_erros(), m._pagina_tamanho_erros()));
      if (n < 0) return p.mostraResposta("", erros, ["The journal ", ...nomeCitado, " was not opened. The page is as it was."]);
      const base = p.console.bytes(m._pagina_texto(), n);
      p.recomecaSessao();
      p.base = n ? base : null;
      p.linhas = linhasDosBytes(base).length;
      p.reconstroi(0);
      p.mostra();
      p.mostraResposta("", erros, ["Opened the journal ", ...nomeCitado, ": the queue it holds is the first " +
        `state, and the next line is line ${p.linhas + 1}, after the ${vezes(p.linhas, "line", "lines")} of inserts that ` +
        "a script saved from here starts with."]);
    });
  }
}

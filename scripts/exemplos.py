#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the documents' examples from the programs' own output, each
between its two markers, in the one document that shows it:

- transcricao (README.md): the head of the demonstration's transcript;
- reinicio (README.md): a console kept in a journal, killed, and started
  again;
- arvores (docs/demonstracao.md): the demonstration's three listings drawn
  as trees by the console's arvore, run on the demonstration's steps; the
  console's own listings there must be the demonstration's, line for line;
- comandos (docs/console.md): the console's commands, from the table
  that fila_triagem --comandos prints;
- sessao (docs/console.md): the console session exemplos/sessao.txt and
  what it prints;
- exemplo (docs/fila.md): the C program exemplos/sala_de_espera.c and what
  it prints.

    scripts/exemplos.py BUILD            rewrites them
    scripts/exemplos.py --confere BUILD  fails if any differs

BUILD is a build folder with the tests on: it holds fila_demo, fila_triagem
and tests/sala_de_espera.
"""

import os
import re
import subprocess
import sys
import tempfile

from marcas import escreve_bloco, le_bloco

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LISTAGEM = re.compile(r"\d+\) Prio: -?\d+ \tNome: .*")
TITULOS = [
    "After the six insertions:",
    'After "Teste" with priority 9 was inserted:',
    "After one removal:",
]
ECO = re.compile(r"\d+\) (-?\d+) (.*)")


def roda(comando, entrada=None, junta_erros=False):
    feito = subprocess.run(comando, input=entrada, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT if junta_erros else subprocess.PIPE,
                           timeout=60)
    return feito.stdout.decode("utf-8"), feito.returncode


def blocos(linhas, pertence):
    """Runs of consecutive lines for which pertence holds."""
    grupos, atual = [], None
    for linha in linhas:
        if pertence(linha):
            if atual is None:
                atual = []
                grupos.append(atual)
            atual.append(linha)
        else:
            atual = None
    return grupos


def passos_da_demonstracao(demonstracao):
    """The demonstration's steps as console commands, its patients taken
    from its own echo lines, each listing followed by its tree."""
    pacientes = [ECO.fullmatch(l).groups() for l in demonstracao.splitlines()[:6]]
    return ([f"insere {p} {n}" for p, n in pacientes] + ["heap", "arvore"] +
            ["insere 9 Teste", "heap", "arvore", "retira", "heap", "arvore"])


def transcricao(construcao):
    demonstracao, _ = roda([os.path.join(construcao, "fila_demo")], entrada=b"")
    cabeca = demonstracao.splitlines(keepends=True)[:14]
    return "```text\n$ build/fila_demo\n" + "".join(cabeca) + "...\n```\n"


def arvores(construcao):
    demonstracao, _ = roda([os.path.join(construcao, "fila_demo")], entrada=b"")
    listagens = blocos(demonstracao.splitlines(), LISTAGEM.fullmatch)
    saida, estado = roda([os.path.join(construcao, "fila_triagem")],
                         entrada="\n".join(passos_da_demonstracao(demonstracao)).encode() + b"\n")
    if estado != 0:
        sys.exit(f"fila_triagem ended with status {estado} on the demonstration's steps")
    linhas = saida.splitlines()
    if blocos(linhas, LISTAGEM.fullmatch) != listagens or len(listagens) != len(TITULOS):
        sys.exit("the console's listings of the demonstration's steps are not the demonstration's")
    desenhos = blocos(linhas, lambda l: l.startswith(("[", "├", "└", "│", " ")))
    partes = []
    for titulo, desenho in zip(TITULOS, desenhos):
        partes += [titulo, "", "```text", *desenho, "```", ""]
    return "\n".join(partes)


def comandos(construcao):
    saida, estado = roda([os.path.join(construcao, "fila_triagem"), "--comandos"])
    if estado != 0:
        sys.exit(f"fila_triagem --comandos ended with status {estado}")
    cabecalho, *linhas = [l.split("\t") for l in saida.splitlines()]
    tabela = ["| Command | Does | Prints |", "|---|---|---|"]
    for linha in linhas:
        c = dict(zip(cabecalho, linha))
        tabela.append(f"| `{c['uso']}` | {c['faz']} | {c['mostra'] or 'nothing'} |")
    return "\n".join(tabela) + "\n"


def sessao(construcao):
    caminho = os.path.join(RAIZ, "exemplos", "sessao.txt")
    with open(caminho, encoding="utf-8") as arquivo:
        roteiro = arquivo.read()
    saida, estado = roda([os.path.join(construcao, "fila_triagem"), caminho], junta_erros=True)
    return ("```sh\n$ cat exemplos/sessao.txt\n" + roteiro +
            "$ fila_triagem exemplos/sessao.txt\n" + saida + f"$ echo $?\n{estado}\n```\n")


def reinicio(construcao):
    """The shell lines are what a person would type; the programs run are the same."""
    programa = os.path.abspath(os.path.join(construcao, "fila_triagem"))
    chegadas = "insere 3 Ana Souza\ninsere 5 Bruno\ninsere 4 Carla\nretira\n"
    with tempfile.TemporaryDirectory() as pasta:
        processo = subprocess.Popen([programa, "-d", "manha.diario"], cwd=pasta,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
        processo.stdin.write(chegadas.encode())
        processo.stdin.flush()
        chamado = processo.stdout.readline().decode("utf-8")
        processo.kill()
        processo.wait()
        processo.stdin.close()
        processo.stdout.close()
        with open(os.path.join(pasta, "manha.diario"), encoding="utf-8") as arquivo:
            guardado = arquivo.read()
        feito = subprocess.run([programa, "-d", "manha.diario"], cwd=pasta, input=b"lista\n",
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return ("```sh\n$ (printf '" + chegadas.replace("\n", "\\n") + "'; sleep 600) |"
            " fila_triagem -d manha.diario &\n" + chamado +
            "$ kill -9 $!           # the desk's machine goes down\n"
            "$ cat manha.diario\n" + guardado +
            "$ echo lista | fila_triagem -d manha.diario\n" + feito.stdout.decode("utf-8") +
            f"$ echo $?\n{feito.returncode}\n```\n")


def exemplo(construcao):
    with open(os.path.join(RAIZ, "exemplos", "sala_de_espera.c"), encoding="utf-8") as arquivo:
        fonte = arquivo.read()
    saida, estado = roda([os.path.join(construcao, "tests", "sala_de_espera")])
    if estado != 0:
        sys.exit(f"sala_de_espera ended with status {estado}")
    return f"```c\n{fonte}```\n\nIt prints:\n\n```text\n{saida}```\n"


EXEMPLOS = [
    ("transcricao", transcricao, "README.md"),
    ("reinicio", reinicio, "README.md"),
    ("arvores", arvores, "docs/demonstracao.md"),
    ("comandos", comandos, "docs/console.md"),
    ("sessao", sessao, "docs/console.md"),
    ("exemplo", exemplo, "docs/fila.md"),
]


def main(args):
    confere = args[:1] == ["--confere"]
    if confere:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    construcao = args[0]
    for marca, faz, documento in EXEMPLOS:
        arquivo = os.path.join(RAIZ, documento)
        novo = "\n" + faz(construcao)
        if not confere:
            escreve_bloco(arquivo, marca, novo, "scripts/exemplos.py")
        elif le_bloco(arquivo, marca) != novo:
            sys.exit(f"{documento}: the {marca} example differs from the programs' output; "
                     f"run scripts/exemplos.py {construcao}")


if __name__ == "__main__":
    main(sys.argv[1:])

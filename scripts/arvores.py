#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the demonstration's three listings of the heap array as trees, from
the program's own output, into the README between its two markers.

    scripts/arvores.py PROGRAM README.md            rewrites the drawings
    scripts/arvores.py --confere PROGRAM README.md  fails if they differ
"""

import re
import subprocess
import sys

INICIO = "<!-- arvores: inicio -->"
FIM = "<!-- arvores: fim -->"
LINHA = re.compile(r"(\d+)\) Prio: (-?\d+) \tNome: (.*)")
TITULOS = [
    "After the six insertions:",
    'After "Teste" with priority 9 was inserted:',
    "After one removal:",
]


def listagens(transcricao):
    """The listings in the transcript, each a list of (priority, name) in array order."""
    blocos, atual = [], None
    for linha in transcricao.splitlines():
        casada = LINHA.fullmatch(linha)
        if casada:
            if atual is None:
                atual = []
                blocos.append(atual)
            if int(casada.group(1)) != len(atual):
                sys.exit(f"listing out of order at: {linha!r}")
            atual.append((int(casada.group(2)), casada.group(3)))
        else:
            atual = None
    return blocos


def arvore(entradas):
    """The heap as a tree on its side: children of k are 2k+1 and 2k+2."""
    linhas = []

    def desenha(k, prefixo, ramo, filhos_prefixo):
        prio, nome = entradas[k]
        linhas.append(f"{prefixo}{ramo}[{k}] {prio} {nome}")
        filhos = [f for f in (2 * k + 1, 2 * k + 2) if f < len(entradas)]
        for i, f in enumerate(filhos):
            ultimo = i == len(filhos) - 1
            desenha(f, filhos_prefixo, "└── " if ultimo else "├── ",
                    filhos_prefixo + ("    " if ultimo else "│   "))

    if entradas:
        desenha(0, "", "", "")
    return linhas


def desenhos(programa):
    saida = subprocess.run([programa], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           check=True, text=True, timeout=30).stdout
    blocos = listagens(saida)
    if len(blocos) != len(TITULOS):
        sys.exit(f"expected {len(TITULOS)} listings, found {len(blocos)}")
    partes = []
    for titulo, entradas in zip(TITULOS, blocos):
        partes += [titulo, "", "```text", *arvore(entradas), "```", ""]
    return "\n".join(partes)


def main(args):
    confere = args[:1] == ["--confere"]
    if confere:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    programa, readme = args
    with open(readme, encoding="utf-8") as arquivo:
        texto = arquivo.read()
    antes, marca, resto = texto.partition(INICIO)
    atual, marca_fim, depois = resto.partition(FIM)
    if not marca or not marca_fim:
        sys.exit(f"{readme}: markers {INICIO} and {FIM} not found")
    novo = "\n" + desenhos(programa)
    if confere:
        if atual != novo:
            sys.exit(f"{readme}: the heap drawings differ from the program's listings; "
                     f"run scripts/arvores.py {programa} {readme}")
        return
    with open(readme, "w", encoding="utf-8") as arquivo:
        arquivo.write(antes + INICIO + novo + FIM + depois)


if __name__ == "__main__":
    main(sys.argv[1:])

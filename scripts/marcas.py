#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Text that a script writes into a file between two markers,
<!-- NAME: inicio, written by SCRIPT --> and <!-- NAME: fim -->, the rest
left as it is. The first marker names the script, so that a reader knows
not to edit the block by hand.

    scripts/marcas.py --confere   fails unless every block of README.md and
                                  docs/*.md is closed, has a name no other
                                  block has, and names a script that writes it
"""

import glob
import os
import re
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INICIO = re.compile(r"<!-- ([a-z_]+): inicio(?:, written by ([^ >]+)[^>]*)? -->")


def _partes(arquivo, marca):
    with open(arquivo, encoding="utf-8") as entrada:
        conteudo = entrada.read()
    inicio = re.search(rf"<!-- {re.escape(marca)}: inicio[^>]*-->", conteudo)
    fim = f"<!-- {marca}: fim -->"
    depois_do_inicio = conteudo.find(fim, inicio.end()) if inicio else -1
    if depois_do_inicio < 0:
        sys.exit(f"{arquivo}: markers <!-- {marca}: inicio --> and {fim} not found")
    return conteudo[:inicio.start()], conteudo[inicio.end():depois_do_inicio], \
        conteudo[depois_do_inicio + len(fim):]


def le_bloco(arquivo, marca):
    """The text between the file's two markers named marca."""
    return _partes(arquivo, marca)[1]


def escreve_bloco(arquivo, marca, texto, autor):
    """Puts texto, exactly, between the file's two markers named marca,
    the first of which then names autor, the script that wrote it."""
    antes, _, depois = _partes(arquivo, marca)
    with open(arquivo, "w", encoding="utf-8") as saida:
        saida.write(f"{antes}<!-- {marca}: inicio, written by {autor} -->{texto}"
                    f"<!-- {marca}: fim -->{depois}")


def problemas():
    """What is wrong with the documents' blocks, one line each."""
    vistos, achados = {}, []
    documentos = [os.path.join(RAIZ, "README.md")] + sorted(
        glob.glob(os.path.join(RAIZ, "docs", "*.md")))
    for documento in documentos:
        nome = os.path.relpath(documento, RAIZ)
        with open(documento, encoding="utf-8") as arquivo:
            conteudo = arquivo.read()
        for m in INICIO.finditer(conteudo):
            marca, autor = m.groups()
            if marca in vistos:
                achados.append(f"{nome}: block {marca} is also in {vistos[marca]}")
            vistos[marca] = nome
            if f"<!-- {marca}: fim -->" not in conteudo[m.end():]:
                achados.append(f"{nome}: block {marca} is not closed")
            script = os.path.join(RAIZ, autor or "")
            if not autor or not os.path.isfile(script):
                achados.append(f"{nome}: block {marca} names no script that writes it")
                continue
            with open(script, encoding="utf-8") as fonte:
                if f'"{marca}"' not in fonte.read():
                    achados.append(f"{nome}: {autor} does not write block {marca}")
    return achados


if __name__ == "__main__":
    if sys.argv[1:] != ["--confere"]:
        sys.exit(__doc__)
    achados = problemas()
    for achado in achados:
        print(achado, file=sys.stderr)
    sys.exit(1 if achados else 0)

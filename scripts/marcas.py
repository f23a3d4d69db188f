# SPDX-License-Identifier: MIT
"""Text that a script writes into a file between two markers,
<!-- NAME: inicio, written by SCRIPT --> and <!-- NAME: fim -->, the rest
left as it is. The first marker names the script, so that a reader knows
not to edit the block by hand."""

import os
import re
import sys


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


def escreve_bloco(arquivo, marca, texto, autor=None):
    """Puts texto, exactly, between the file's two markers named marca,
    the first of which then names autor, the script that wrote it: by
    default the one running."""
    if autor is None:
        raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        autor = os.path.relpath(os.path.abspath(sys.argv[0]), raiz)
    antes, _, depois = _partes(arquivo, marca)
    with open(arquivo, "w", encoding="utf-8") as saida:
        saida.write(f"{antes}<!-- {marca}: inicio, written by {autor} -->{texto}"
                    f"<!-- {marca}: fim -->{depois}")

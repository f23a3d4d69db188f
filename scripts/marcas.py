# SPDX-License-Identifier: MIT
"""Text that a script writes into a file between two markers,
<!-- NAME: inicio --> and <!-- NAME: fim -->, the rest left as it is."""

import sys


def escreve_bloco(arquivo, marca, texto):
    """Puts texto, exactly, between the file's two markers named marca."""
    inicio, fim = f"<!-- {marca}: inicio -->", f"<!-- {marca}: fim -->"
    with open(arquivo, encoding="utf-8") as entrada:
        conteudo = entrada.read()
    antes, achou, resto = conteudo.partition(inicio)
    _, achou_fim, depois = resto.partition(fim)
    if not achou or not achou_fim:
        sys.exit(f"{arquivo}: markers {inicio} and {fim} not found")
    with open(arquivo, "w", encoding="utf-8") as saida:
        saida.write(antes + inicio + texto + fim + depois)

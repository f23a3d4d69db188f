// SPDX-License-Identifier: MIT
// The console's command table: each command's form, what it is, and the
// function that carries it out on the queue; and the heap drawn as a tree.
// A new command is a row and its function.
#ifndef COMANDOS_H
#define COMANDOS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"
#include "gramatica.h"

// What a command came to.
struct Resultado {
    std::string recusa;       // empty when carried out
    std::string texto;        // what it prints, when not written as it was made
    bool sai = false;         // "sai": no more lines
    bool mudou = false;       // the queue changed
    int erro_de_escrita = 0;  // the listing written as it was made failed, with this
};

// One row of the command table: its form (its word and the words it
// takes, which the grammar reads) and the rest.
struct Comando : Forma {
    // Whether it may change the queue: kept in the journal, and the only
    // kind a journal holds.
    bool muda;
    // Whether it is a listing, written to saida as it is made, rather than
    // left in its result.
    bool listagem;
    Resultado (*executa)(FilaPrio *fp, Pedido &p, std::FILE *saida);
    // The queue's operation it is built on, as the header names it, or ""
    // for one that does not touch the queue.
    const char *operacao;
    // What it does, as the help says it.
    const char *faz;
    // What it prints, as the manual says it, or "" when nothing.
    const char *mostra;
};

// The rows, in the order the help lists them.
struct TabelaDeComandos {
    const Comando *inicio;
    std::size_t tamanho;
    const Comando *begin() const { return inicio; }
    const Comando *end() const { return inicio + tamanho; }
};
TabelaDeComandos tabela_de_comandos();

// The command named palavra, or null.
const Comando *procura_comando(std::string_view palavra);

// Draws the heap as a tree on its side, one line per entry, "[k] prio name";
// the children of k are 2k+1 and 2k+2. Nothing for an empty queue or NULL.
// False when saida reports a write error.
bool escreve_arvore(const FilaPrio *fp, std::FILE *saida);

#endif

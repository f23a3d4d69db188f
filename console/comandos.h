// SPDX-License-Identifier: MIT
// The console's commands: a request carried out on the queue, and the
// heap drawn as a tree.
#ifndef COMANDOS_H
#define COMANDOS_H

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

enum class Argumentos { nenhum, nome, prioridade_e_nome };

// One row of the command table: a new command is a row and its function.
struct Comando {
    std::string_view palavra;
    Argumentos argumentos;
    // Whether it may change the queue: kept in the journal, and the only
    // kind a journal holds.
    bool muda;
    // Whether it is a listing, written to saida as it is made, rather than
    // left in its result.
    bool listagem;
    Resultado (*executa)(FilaPrio *fp, Pedido &p, std::FILE *saida);
    const char *uso;
    const char *faz;
};

// The command named palavra, or null.
const Comando *procura_comando(std::string_view palavra);

// How a line is taken: as a command at the console, or as a line of a
// journal being replayed, where only a change is allowed.
enum class Modo { console, reproducao };

// The one step for every line, from a person, a script or a journal:
// reads linha into pedido and carries it out on fp.
Resultado faz_linha(FilaPrio *fp, std::string_view linha, bool longa, Modo modo, Pedido &pedido,
                    std::FILE *saida);

// Whether the command on linha is a listing, without carrying it out.
bool e_listagem(std::string_view linha);

// Draws the heap as a tree on its side, one line per entry, "[k] prio name";
// the children of k are 2k+1 and 2k+2. Nothing for an empty queue or NULL.
// False when saida reports a write error.
bool escreve_arvore(const FilaPrio *fp, std::FILE *saida);

#endif

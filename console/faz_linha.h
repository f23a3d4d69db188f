// SPDX-License-Identifier: MIT
// The one step for every line, from a person, a script or a journal: the
// line read by the grammar, as its row in the command table says, and the
// row's function called.
#ifndef FAZ_LINHA_H
#define FAZ_LINHA_H

#include <cstdio>
#include <string_view>

#include "FilaPrioridadeHeap.h"
#include "comandos.h"
#include "gramatica.h"

// How a line is taken: as a command at the console, or as a line of a
// journal being replayed, where only a change is allowed.
enum class Modo { console, reproducao };

// Reads linha into pedido and carries it out on fp; longa when it was too
// long to keep.
Resultado faz_linha(FilaPrio *fp, std::string_view linha, bool longa, Modo modo, Pedido &pedido,
                    std::FILE *saida);

// Whether the command on linha is a listing, without carrying it out.
bool e_listagem(std::string_view linha);

#endif

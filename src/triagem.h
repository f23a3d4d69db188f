// SPDX-License-Identifier: MIT
// The waiting-room console: one queue driven by commands, one per line,
// read from a person or a script. Only the queue's public operations are used.
#ifndef TRIAGEM_H
#define TRIAGEM_H

#include <cstdio>
#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"

// Runs the commands read from entrada until "sai" or the end of input.
// Results go to saida; each refused line gets one line on erros, after
// saida is flushed, and changes nothing. When interativo, a greeting and a
// prompt before each line go to erros too. origem names entrada in the
// message for a read error.
// Returns 0 when every line was carried out, 1 when any was refused or
// saida could not be written (which stops it at once), 2 on a read error.
int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem);

// Draws the heap as a tree on its side, one line per entry, "[k] prio name";
// the children of k are 2k+1 and 2k+2. Nothing for an empty queue or NULL.
// False when saida reports a write error.
bool escreve_arvore(const FilaPrio *fp, std::FILE *saida);

// A word of the input as messages quote it: in single quotes, control
// bytes written as \xNN, so that nothing read can steer the terminal that
// shows the message.
std::string cita(std::string_view palavra);

#endif

// SPDX-License-Identifier: MIT
// A queue's heap array as values, and the inserts that rebuild it exactly:
// for the journal's rewrite and for a base that holds the array itself.
#ifndef ARRANJO_H
#define ARRANJO_H

#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"

struct Paciente {
    int prioridade;
    std::string nome;
};

inline bool operator==(const Paciente &a, const Paciente &b) {
    return a.prioridade == b.prioridade && a.nome == b.nome;
}
inline bool operator!=(const Paciente &a, const Paciente &b) { return !(a == b); }

// fp's heap array, from position 0 on.
std::vector<Paciente> arranjo_de(const FilaPrio *fp);

// An order of inserts that rebuilds the heap array a exactly, ties
// included, when a is a heap.
std::vector<Paciente> ordem_de_insercao(std::vector<Paciente> a);

// Empties fp and makes it hold the array a, entry for entry. False when
// no order of inserts gives a (it is not a heap, holds too many entries or
// a name the queue refuses): fp then holds something else.
bool refaz(FilaPrio *fp, const std::vector<Paciente> &a);

#endif

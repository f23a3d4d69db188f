// SPDX-License-Identifier: MIT
// The inserts that rebuild a queue's heap array exactly, ties included: the
// journal a rewrite leaves, the page's way to rebuild a state, and a
// desk's way to take the array a shared base holds.
#ifndef INSERCOES_H
#define INSERCOES_H

#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"

// An entry of the heap array, as a value.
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

// The journal that rebuilds fp's array exactly: one insere per waiting
// patient, each as the journal writes it. Replayed here first, on a queue
// of its own; "" when it does not give the same array, and so is not to be
// used.
std::string diario_curto(const FilaPrio *fp);

#endif

// SPDX-License-Identifier: MIT
// The inserts that rebuild a queue's heap array exactly, ties included: the
// journal a rewrite leaves, and the page's way to rebuild a state.
#ifndef INSERCOES_H
#define INSERCOES_H

#include <string>

#include "FilaPrioridadeHeap.h"

// The journal that rebuilds fp's array exactly: one insere per waiting
// patient, each as the journal writes it. Replayed here first, on a queue
// of its own; "" when it does not give the same array, and so is not to be
// used.
std::string diario_curto(const FilaPrio *fp);

#endif

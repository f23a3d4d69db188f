// SPDX-License-Identifier: MIT
// The reports of the queue's two heap moves, in the one build that makes
// them (the page's, with FILAPRIO_PASSOS): what each report says, and the
// function that receives them, which the page's module defines
// (web/fila_web.cpp) and hands on to the page's script.
#ifndef FILAPRIO_PASSOS_H
#define FILAPRIO_PASSOS_H

#include "FilaPrioridadeHeap.h"

// a and b are positions, prio_a and prio_b the priorities compared; each
// report also carries a line of FilaPrioridadeHeap.cpp, the one that made
// its comparison, or for a start the one where the walk starts. The list
// is the one place the kinds are named: the enum is made from it, and the
// page's module hands the same names and codes to the page's script.
#define FILAPRIO_RELATOS(X)                                                                 \
    X(inicio_subida, 1)    /* the hole at a, for an entry of priority prio_a */             \
    X(sobe, 2)             /* prio_b <= prio_a: the parent at b comes down to a */          \
    X(fica_sob_pai, 3)     /* prio_b > prio_a: the entry stays below its parent b */        \
    X(inicio_descida, 4)   /* the hole at a, for an entry of priority prio_a */             \
    X(escolhe_filho, 5)    /* the children a and b: b is taken only when prio_b > prio_a */ \
    X(desce, 6)            /* prio_b > prio_a: the child at b goes up to a */               \
    X(fica_sobre_filho, 7) /* prio_a >= prio_b: the entry stays above its child b */

enum PassoDaFila {
#define FILAPRIO_ENUMERA(nome, codigo) passo_##nome = codigo,
    FILAPRIO_RELATOS(FILAPRIO_ENUMERA)
#undef FILAPRIO_ENUMERA
};

extern "C" void filaprio_passo(const FilaPrio *fp, int tipo, int a, int b, int prio_a, int prio_b,
                               int linha);
// Each comparison of two priorities that the moves evaluate, with its
// line, as it is evaluated.
extern "C" void filaprio_comparacao(const FilaPrio *fp, int linha);

#endif

// SPDX-License-Identifier: MIT
// The module's own source compiled into the benchmark, its operations
// prefixed with embutida_: the same code as the library, which the compiler
// may inline into the timed loop. Set beside the library, the difference is
// what the calls into it cost. Include after FilaPrioridadeHeap.h, whose
// declarations keep their names.
#ifndef BENCH_EMBUTIDA_H
#define BENCH_EMBUTIDA_H

#include "FilaPrioridadeHeap.h"

// Rename, compile the module, take the names back: in this order, which
// the formatter must not sort.
// clang-format off
#define FILAPRIO_PREFIXO embutida_
#include "renomeia.h"
#include "FilaPrioridadeHeap.cpp"
#include "renomeia.h"
#undef FILAPRIO_PREFIXO
// clang-format on

#endif

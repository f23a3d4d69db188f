// SPDX-License-Identifier: MIT
// Test support: linked into a program, contador_alocacoes.cpp replaces the
// global allocation functions so that a test can count and fail them.
#ifndef TESTES_CONTADOR_ALOCACOES_H
#define TESTES_CONTADOR_ALOCACOES_H

// Calls to any form of operator new since the program started.
extern long alocacoes;
// While set, every operator new fails: nullptr or std::bad_alloc.
extern bool alocacoes_falham;

#endif

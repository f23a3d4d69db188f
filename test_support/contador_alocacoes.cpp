// SPDX-License-Identifier: MIT
#include "contador_alocacoes.h"

#include <cstdlib>
#include <new>

// Both forms of new count a request before trying it, so failed ones count too; memory comes from
// malloc and returns through free.
long alocacoes = 0;
bool alocacoes_falham = false;

void *operator new(std::size_t tamanho) {
    ++alocacoes;
    // malloc(0) may return NULL, which would pass for a failure, so zero asks for one byte.
    void *p = alocacoes_falham ? nullptr : std::malloc(tamanho ? tamanho : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void *operator new(std::size_t tamanho, const std::nothrow_t &) noexcept {
    ++alocacoes;
    return alocacoes_falham ? nullptr : std::malloc(tamanho ? tamanho : 1);
}

// Array new and delete, not replaced here, reach these by default.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

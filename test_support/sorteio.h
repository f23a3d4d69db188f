// SPDX-License-Identifier: MIT
// Test support: a seeded generator as the source of bytes that the random
// programs of roteiro.h and operacoes.h read, as the fuzzers' input is.
#ifndef TESTES_SORTEIO_H
#define TESTES_SORTEIO_H

#include <cstddef>
#include <cstdint>
#include <random>

struct Sorteio {
    std::mt19937 &sorte;
    std::uint8_t byte() { return static_cast<std::uint8_t>(sorte()); }
    template <class T, std::size_t n>
    const T &um_de(const T (&opcoes)[n]) {
        return opcoes[sorte() % n];
    }
};

#endif

// SPDX-License-Identifier: MIT
// What both fuzzers share: a check that aborts, so that libFuzzer keeps the
// input, and the input read byte by byte, zeros once it runs out.
#ifndef FUZZ_ENTRADA_H
#define FUZZ_ENTRADA_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define CONFERE(condicao)                                                               \
    do {                                                                                \
        if (!(condicao)) {                                                              \
            std::fprintf(stderr, "%s:%d: falhou: %s\n", __FILE__, __LINE__, #condicao); \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

class Entrada {
public:
    Entrada(const std::uint8_t *dados, std::size_t tamanho) : dados_(dados), resta_(tamanho) {}
    bool vazia() const { return resta_ == 0; }
    std::uint8_t byte() {
        if (resta_ == 0) return 0;
        --resta_;
        return *dados_++;
    }
    std::int32_t inteiro() {
        std::uint32_t valor = 0;
        for (int i = 0; i < 4; i++) valor = valor << 8 | byte();
        return static_cast<std::int32_t>(valor);
    }
    template <class T, std::size_t n>
    const T &um_de(const T (&opcoes)[n]) {
        return opcoes[byte() % n];
    }

private:
    const std::uint8_t *dados_;
    std::size_t resta_;
};

#endif

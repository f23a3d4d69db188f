// SPDX-License-Identifier: MIT
// Distinct queues share nothing: eight threads, each with its own queue,
// all at once. Under ThreadSanitizer any shared state would be a race.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "modelo.h"

namespace {

// Random inserts and removals on one queue, checked against the plain
// queue after every call; the number of the first step that disagreed, or -1.
int passo_divergente(unsigned semente, std::atomic<int> &prontos, int fios) {
    std::mt19937 gerador(semente);
    FilaPrio *fp = cria_FilaPrio();
    FilaModelo modelo;
    // Start together, so that the threads really do overlap.
    prontos++;
    while (prontos.load() < fios) std::this_thread::yield();
    int divergente = fp == nullptr ? 0 : -1;
    for (int passo = 0; passo < 4000 && divergente < 0; passo++) {
        const int prio = static_cast<int>(gerador() % 8);
        const std::string nome = "f" + std::to_string(semente) + "p" + std::to_string(passo);
        const bool certo = gerador() % 10 < 6 ? insere_FilaPrio(fp, nome.c_str(), prio) ==
                                                    modelo.insere(nome, prio)
                                              : remove_FilaPrio(fp) == modelo.remove();
        if (!certo || listagem(fp) != modelo.listagem()) divergente = passo;
    }
    libera_FilaPrio(fp);
    return divergente;
}

TEST(Fios, OitoFilasEmOitoFiosAoMesmoTempo) {
    constexpr int fios = 8;
    std::atomic<int> prontos{0};
    std::vector<int> divergentes(fios, 0);
    std::vector<std::thread> trabalhadores;
    for (int f = 0; f < fios; f++) {
        trabalhadores.emplace_back([&, f] {
            divergentes[f] = passo_divergente(static_cast<unsigned>(f + 1), prontos, fios);
        });
    }
    for (std::thread &t : trabalhadores) t.join();
    EXPECT_EQ(divergentes, std::vector<int>(fios, -1));
}

}  // namespace

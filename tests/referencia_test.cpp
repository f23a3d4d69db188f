// SPDX-License-Identifier: MIT
// The benchmark's inline heap must hold exactly the queue's arrays, or the
// benchmark would compare the queue with something else.
#include "referencia.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "listagem.h"

namespace {

// Puts the queue and HeapReferencia through the same seeded random calls and compares results,
// front entry and full listing at each step. This overload prints the reference heap through
// linha_listagem, the line format the queue's captured output is checked against. Equal strings
// therefore mean equal entries at equal positions.
std::string listagem(const HeapReferencia &heap) {
    std::string texto;
    for (int i = 0; i < heap.tamanho(); i++) texto += linha_listagem(i, heap[i].prio, heap[i].nome);
    return texto;
}

class Referencia : public testing::TestWithParam<int> {};

TEST_P(Referencia, MesmoArrayQueAFila) {
    const int niveis = GetParam();
    std::mt19937 gerador(static_cast<unsigned>(niveis) * 104729u);
    // The deleter frees the queue even when a failed ASSERT returns early.
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    ASSERT_NE(fila, nullptr);
    auto heap = std::make_unique<HeapReferencia>();
    for (int passo = 0; passo < 5000; passo++) {
        // Six draws in ten insert, so the queue tends to grow until full and insertions into a
        // full queue are compared too.
        if (gerador() % 10 < 6) {
            // Names of every length, 31 included, which both must refuse.
            const std::string nome(gerador() % 32, static_cast<char>('a' + passo % 26));
            const int prio = static_cast<int>(gerador() % static_cast<unsigned>(niveis));
            ASSERT_EQ(insere_FilaPrio(fila.get(), nome.c_str(), prio) == 1,
                      heap->insere(nome.c_str(), prio));
        } else {
            // Both sides start out equal, so the comparisons below also hold when an empty queue
            // yields nothing.
            char da_fila[30] = "", do_heap[30] = "";
            int prio_fila = 0, prio_heap = 0;
            ASSERT_EQ(consulta_FilaPrio(fila.get(), da_fila) == 1, heap->consulta(do_heap));
            ASSERT_EQ(consultaPrioridade_FilaPrio(fila.get(), &prio_fila) == 1,
                      heap->consulta_prioridade(&prio_heap));
            ASSERT_STREQ(da_fila, do_heap);
            ASSERT_EQ(prio_fila, prio_heap);
            ASSERT_EQ(remove_FilaPrio(fila.get()) == 1, heap->remove());
        }
        ASSERT_EQ(::listagem(fila.get()), listagem(*heap)) << "passo " << passo;
    }
}

// With 1 every priority is 0 and each comparison is a tie; with 1000 ties are rare.
INSTANTIATE_TEST_SUITE_P(Bench, Referencia, testing::Values(1, 2, 4, 1000));

}  // namespace

// SPDX-License-Identifier: MIT
// The queue allocates once, in cria_FilaPrio, and nowhere else; when that
// allocation fails the caller gets the null handle.
#include <gtest/gtest.h>

#include <cstdio>

#include "FilaPrioridadeHeap.h"
#include "contador_alocacoes.h"

namespace {

// Two tests read an allocation counter around calls to the queue and set a flag that makes
// allocation fail. The first expects one allocation from creation, then takes a new baseline and
// runs the queue from full to empty, expecting no change. The second raises the flag for one
// creation and passes the null handle on.
TEST(Alocacao, UmaPorFilaENenhumaDepois) {
    std::FILE *descarte = std::fopen("/dev/null", "w");
    ASSERT_NE(descarte, nullptr);
    const long antes = alocacoes;
    FilaPrio *fp = cria_FilaPrio();
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(alocacoes - antes, 1);

    const long depois_de_criar = alocacoes;
    char nome[30];
    int prio;
    for (int volta = 0; volta < 3; volta++) {
        // One insert more than the 100 places, so the full queue is met too; the priorities run 0,
        // 4, 8, 1 and so on within 0 to 10, giving many ties.
        for (int i = 0; i < 101; i++) insere_FilaPrio(fp, "Paciente", (i * 37) % 11);
        insere_FilaPrio(fp, "Nome comprido demais para caber no campo", 1);
        tamanho_FilaPrio(fp);
        estaCheia_FilaPrio(fp);
        estaVazia_FilaPrio(fp);
        escreve_FilaPrio(fp, descarte);
        escreveEmOrdem_FilaPrio(fp, descarte);
        consultaPaciente_FilaPrio(fp, "Paciente", &prio);
        consultaPosicao_FilaPrio(fp, 50, nome, &prio);
        alteraPrioridade_FilaPrio(fp, "Paciente", 99);
        alteraPrioridade_FilaPrio(fp, "Paciente", -99);
        removePaciente_FilaPrio(fp, "Paciente");
        retira_FilaPrio(fp, nome, &prio);
        while (consulta_FilaPrio(fp, nome) == 1 && consultaPrioridade_FilaPrio(fp, &prio) == 1)
            remove_FilaPrio(fp);
        // The loop has emptied the queue, so these two calls take the empty path.
        remove_FilaPrio(fp);
        retira_FilaPrio(fp, nome, &prio);
    }
    EXPECT_EQ(alocacoes, depois_de_criar);
    libera_FilaPrio(fp);
    std::fclose(descarte);
}

TEST(Alocacao, FalhaViraHandleNulo) {
    alocacoes_falham = true;
    FilaPrio *fp = cria_FilaPrio();
    // Lowered before the first check, so only the creation meets the failure.
    alocacoes_falham = false;
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(insere_FilaPrio(fp, "A", 1), 0);
    EXPECT_EQ(tamanho_FilaPrio(fp), -1);

    fp = cria_FilaPrio();
    EXPECT_NE(fp, nullptr);
    libera_FilaPrio(fp);
}

}  // namespace

// The queue allocates once, in cria_FilaPrio, and nowhere else; when that
// allocation fails the caller gets the null handle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "FilaPrioridadeHeap.h"
#include "contador_alocacoes.h"

namespace {

// Points standard output at /dev/null for one listing, without allocating.
void imprime_descartando(const FilaPrio *fp) {
    std::fflush(stdout);
    const int salvo = dup(STDOUT_FILENO);
    const int nulo = open("/dev/null", O_WRONLY);
    ASSERT_GE(salvo, 0);
    ASSERT_GE(nulo, 0);
    dup2(nulo, STDOUT_FILENO);
    imprime_FilaPrio(fp);
    std::fflush(stdout);
    dup2(salvo, STDOUT_FILENO);
    close(nulo);
    close(salvo);
}

TEST(Alocacao, UmaPorFilaENenhumaDepois) {
    const long antes = alocacoes;
    FilaPrio *fp = cria_FilaPrio();
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(alocacoes - antes, 1);

    const long depois_de_criar = alocacoes;
    char nome[30];
    for (int volta = 0; volta < 3; volta++) {
        for (int i = 0; i < 101; i++) insere_FilaPrio(fp, "Paciente", (i * 37) % 11);
        insere_FilaPrio(fp, "Nome comprido demais para caber no campo", 1);
        tamanho_FilaPrio(fp);
        estaCheia_FilaPrio(fp);
        estaVazia_FilaPrio(fp);
        imprime_descartando(fp);
        while (consulta_FilaPrio(fp, nome) == 1) remove_FilaPrio(fp);
        remove_FilaPrio(fp);
    }
    EXPECT_EQ(alocacoes, depois_de_criar);
    libera_FilaPrio(fp);
}

TEST(Alocacao, FalhaViraHandleNulo) {
    alocacoes_falham = true;
    FilaPrio *fp = cria_FilaPrio();
    alocacoes_falham = false;
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(insere_FilaPrio(fp, "A", 1), 0);
    EXPECT_EQ(tamanho_FilaPrio(fp), -1);

    fp = cria_FilaPrio();
    EXPECT_NE(fp, nullptr);
    libera_FilaPrio(fp);
}

}  // namespace

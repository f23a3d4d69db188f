// SPDX-License-Identifier: MIT
// The console in this process: its line count, and its journal on a
// stand-in storage that fails, or loses its power at any point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "corte.h"
#include "roteiro.h"
#include "triagem.h"

namespace {

struct Sorteio {
    std::mt19937 &sorte;
    std::uint8_t byte() { return static_cast<std::uint8_t>(sorte()); }
    template <class T, std::size_t n>
    const T &um_de(const T (&opcoes)[n]) {
        return opcoes[sorte() % n];
    }
};

TEST(Console, ContaLinhasAlemDeTrintaEDoisBits) {
    const std::uint64_t inicios[] = {2147483647u, 4294967295u, 18446744073709551614u};
    for (const std::uint64_t inicio : inicios) {
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get(), inicio);
        EXPECT_TRUE(triagem.passo("xyz"));
        EXPECT_TRUE(triagem.passo("tamanho"));
        EXPECT_TRUE(triagem.passo("retira"));
        EXPECT_EQ(erros.texto(),
                  "fila_triagem: line " + std::to_string(inicio) +
                      ": unknown command 'xyz'; ajuda lists them\nfila_triagem: line " +
                      std::to_string(inicio + 2) + ": the queue is empty\n");
        EXPECT_EQ(saida.texto(), "0 of 100\n");
    }
}

class Diario : public ::testing::Test {
protected:
    // A journal with two patients in it, replayed.
    void SetUp() override {
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario"));
        ASSERT_EQ(erros.novo(),
                  "fila_triagem: journal 'diario': 2 changes replayed, 2 patients waiting; the "
                  "last: 'insere 3 Bia'\n");
    }
    const std::string antes = "insere 5 Ana\ninsere 3 Bia\n";
    ArmazemNaMemoria armazem{antes};
    Fluxo saida, erros;
    Triagem triagem{saida.get(), erros.get()};
};

// A write or a sync that fails: the change is refused, its result is not
// printed, the journal is cut back and the console stops.
struct Falha {
    const char *nome;
    int erro_ao_acrescentar, erro_ao_sincronizar;
    const char *linha;
};

class DiarioQueFalha : public Diario, public ::testing::WithParamInterface<Falha> {};

TEST_P(DiarioQueFalha, RecusaParaECortaDeVolta) {
    const Falha &falha = GetParam();
    armazem.erro_ao_acrescentar = falha.erro_ao_acrescentar;
    armazem.erro_ao_sincronizar = falha.erro_ao_sincronizar;
    EXPECT_FALSE(triagem.passo(falha.linha));
    EXPECT_EQ(
        erros.novo(),
        "fila_triagem: line 1: cannot keep the change in the journal 'diario': " +
            std::string(std::strerror(falha.erro_ao_acrescentar + falha.erro_ao_sincronizar)) +
            "\n");
    EXPECT_EQ(saida.texto(), "") << "a result printed for a change not kept";
    EXPECT_EQ(armazem.conteudo(), antes);
    EXPECT_EQ(triagem.estado(), 1);
}

INSTANTIATE_TEST_SUITE_P(Diario, DiarioQueFalha,
                         ::testing::Values(Falha{"ao_escrever", ENOSPC, 0, "retira"},
                                           Falha{"ao_sincronizar", 0, EIO, "insere 1 Caio"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Diario, SoAsMudancasSaoGuardadas) {
    for (const char *linha : {"consulta", "lista", "xyz", "altera 3 Bia", "busca Zé", "remove Zé",
                              "retira   x", "insere 5x A"})
        EXPECT_TRUE(triagem.passo(linha));
    EXPECT_EQ(armazem.conteudo(), antes);
    EXPECT_TRUE(triagem.passo("  altera\t+0009   Bia "));
    EXPECT_EQ(armazem.conteudo(), antes + "altera 9 Bia\n");
}

TEST(DiarioTrancado, OutroConsoleOuUmErro) {
    const struct {
        int erro;
        std::string mensagem;
    } casos[] = {
        {EWOULDBLOCK, "fila_triagem: journal 'd' is in use by another console\n"},
        {EACCES,
         "fila_triagem: cannot lock the journal 'd': " + std::string(std::strerror(EACCES)) + "\n"},
    };
    for (const auto &caso : casos) {
        ArmazemNaMemoria armazem("insere 1 A\n");
        armazem.erro_da_tranca = caso.erro;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        EXPECT_FALSE(triagem.usa_diario(armazem, "d"));
        EXPECT_EQ(erros.texto(), caso.mensagem);
        EXPECT_EQ(armazem.operacoes, 1) << "the journal was read before it was locked";
    }
}

// Over random scripts, the power goes at every operation of the journal's
// storage in turn; each restart must give the acknowledged queue, or that
// and the change in flight.
TEST(CorteDeEnergia, EmCadaOperacaoDoDiario) {
    long cortes = 0;
    for (unsigned semente = 0; semente < 150; semente++) {
        std::mt19937 sorte(semente);
        Sorteio fonte{sorte};
        std::string texto;
        for (int i = 0; i < 40; i++)
            texto += fonte.byte() % 4 ? roteiro::mudanca(fonte) : roteiro::linha(fonte);
        const std::vector<LinhaLida> linhas = linhas_de(texto);
        long total = 0;
        ASSERT_EQ(confere_corte(linhas, -1, sorte, &total), "");
        for (long corte = 0; corte <= total; corte++, cortes++) {
            const std::string falha = confere_corte(linhas, corte, sorte);
            ASSERT_EQ(falha, "") << "seed " << semente;
        }
    }
    EXPECT_GT(cortes, 150 * 20) << "the scripts change the queue too seldom to test much";
}

}  // namespace

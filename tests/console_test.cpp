// SPDX-License-Identifier: MIT
// The console in this process: its line count, its journal on a stand-in
// storage that fails, or loses its power at any point, and the journal's
// file on disk when two of its openings meet a rewrite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corte.h"
#include "insercoes.h"
#include "roteiro.h"
#include "sorteio.h"
#include "triagem.h"

namespace {

// A line of comando with well-formed words: priority 1, name A.
std::string bem_formada(const Comando &comando) {
    std::string linha(comando.palavra);
    for (const Argumento argumento : comando.argumentos) {
        if (argumento == Argumento::prioridade) linha += " 1";
        if (argumento == Argumento::nome) linha += " A";
    }
    return linha;
}

TEST(Console, ContaLinhasAlemDeTrintaEDoisBits) {
    const std::uint64_t inicios[] = {2147483647u, 4294967295u, 18446744073709551614u};
    for (const std::uint64_t inicio : inicios) {
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get(), inicio);
        EXPECT_TRUE(triagem.trata("xyz"));
        EXPECT_TRUE(triagem.trata("tamanho"));
        EXPECT_TRUE(triagem.trata("retira"));
        EXPECT_EQ(erros.texto(),
                  "fila_triagem: line " + std::to_string(inicio) +
                      ": unknown command 'xyz'; ajuda lists them\nfila_triagem: line " +
                      std::to_string(inicio + 2) + ": the queue is empty\n");
        EXPECT_EQ(saida.texto(), "0 of 100\n");
    }
}

// A stream with no descriptor, as the page's reader is, that gives its
// text and then its end, or a read that fails with erro.
struct FluxoLido {
    std::string texto;
    int erro;
    std::size_t posicao = 0;

    static ssize_t le(void *eu, char *destino, std::size_t n) {
        FluxoLido &f = *static_cast<FluxoLido *>(eu);
        if (f.posicao == f.texto.size() && f.erro != 0) {
            errno = f.erro;
            return -1;
        }
        const std::size_t lidos = f.texto.copy(destino, n, f.posicao);
        f.posicao += lidos;
        return static_cast<ssize_t>(lidos);
    }
};

// Read to its end, the lines run and the status theirs; a read that fails
// stops the console with the read's own reason, status 2.
TEST(Console, FluxoSemDescritor) {
    struct Caso {
        int erro;
        std::string erros;
        int estado;
    };
    const Caso casos[] = {
        {0, "", 0},
        {EBADMSG,
         "fila_triagem: cannot read the script: " + std::string(std::strerror(EBADMSG)) + "\n", 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.erro);
        FluxoLido lido{"insere 1 A\nconsulta\n", c.erro};
        std::FILE *entrada = fopencookie(&lido, "r", {FluxoLido::le, nullptr, nullptr, nullptr});
        ASSERT_NE(entrada, nullptr);
        ASSERT_EQ(fileno(entrada), -1);
        Fluxo saida, erros;
        EXPECT_EQ(roda_triagem(entrada, saida.get(), erros.get(), false, "the script"), c.estado);
        std::fclose(entrada);
        EXPECT_EQ(saida.texto(), "Prio: 1 \tNome: A\n");
        EXPECT_EQ(erros.texto(), c.erros);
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

// A write or a sync that fails, or a journal whose name no longer names
// it: the change is refused, its result is not printed, the journal is cut
// back and the console stops. When cutting back fails too, the message
// says the change may come back.
struct Falha {
    const char *nome;
    int erro_ao_acrescentar, erro_ao_sincronizar;
    const char *linha;
    int erro_do_nome = 0, erro_ao_cortar = 0;
    const char *fica = "";  // what stays in the journal after what was there
};

class DiarioQueFalha : public Diario, public ::testing::WithParamInterface<Falha> {};

TEST_P(DiarioQueFalha, RecusaParaECortaDeVolta) {
    const Falha &falha = GetParam();
    armazem.erro_ao_acrescentar = falha.erro_ao_acrescentar;
    armazem.erro_ao_sincronizar = falha.erro_ao_sincronizar;
    armazem.erro_do_nome = falha.erro_do_nome;
    armazem.erro_ao_cortar = falha.erro_ao_cortar;
    EXPECT_FALSE(triagem.trata(falha.linha));
    const std::string motivo =
        falha.erro_do_nome != 0
            ? "it was removed or replaced"
            : std::strerror(falha.erro_ao_acrescentar + falha.erro_ao_sincronizar);
    const std::string volta =
        falha.erro_ao_cortar != 0
            ? ", and it could not be cut back: it may come back when the journal is replayed"
            : "";
    EXPECT_EQ(erros.novo(),
              "fila_triagem: line 1: cannot keep the change in the journal 'diario': " + motivo +
                  volta + "\n");
    EXPECT_EQ(saida.texto(), "") << "a result printed for a change not kept";
    EXPECT_EQ(armazem.conteudo(), antes + falha.fica);
    EXPECT_EQ(triagem.estado(), 1);
}

INSTANTIATE_TEST_SUITE_P(Diario, DiarioQueFalha,
                         ::testing::Values(Falha{"ao_escrever", ENOSPC, 0, "retira"},
                                           Falha{"ao_sincronizar", 0, EIO, "insere 1 Caio"},
                                           Falha{"removido", 0, 0, "retira", diario_substituido},
                                           Falha{"sem_cortar_de_volta", 0, EIO, "insere 1 Caio", 0,
                                                 EIO, "insere 1 Caio\n"},
                                           Falha{"removido_sem_cortar_de_volta", 0, 0, "retira",
                                                 diario_substituido, EIO, "retira\n"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// The length kept is the journal's after each change: a later failure cuts
// back only what it wrote.
TEST_F(Diario, FalhaDepoisDeUmaMudancaCortaSoAFalha) {
    EXPECT_TRUE(triagem.trata("insere 1 Caio"));
    armazem.erro_ao_sincronizar = EIO;
    EXPECT_FALSE(triagem.trata("insere 2 Davi"));
    EXPECT_EQ(armazem.conteudo(), antes + "insere 1 Caio\n");
}

// Lines waiting together: their output is held until their one sync, and
// a listing writes what is held before itself.
TEST_F(Diario, UmLoteImprimeDepoisDeGuardar) {
    EXPECT_TRUE(triagem.trata("retira", false, true));
    EXPECT_TRUE(triagem.trata("xyz", false, true));
    EXPECT_TRUE(triagem.trata("insere 7 Caio", false, true));
    EXPECT_EQ(triagem.em_espera(), 3u);
    EXPECT_EQ(saida.texto() + erros.novo(), "") << "printed before it was kept";
    EXPECT_EQ(armazem.conteudo(), antes) << "written before the batch ended";
    EXPECT_TRUE(triagem.trata("heap", false, true));
    EXPECT_EQ(armazem.conteudo(), antes + "retira\ninsere 7 Caio\n");
    EXPECT_EQ(saida.texto(),
              "Prio: 5 \tNome: Ana\n0) Prio: 7 \tNome: Caio\n1) Prio: 3 \tNome: Bia\n");
    EXPECT_EQ(erros.novo(), "fila_triagem: line 2: unknown command 'xyz'; ajuda lists them\n");
    EXPECT_EQ(triagem.estado(), 1);
}

TEST_F(Diario, SoAsMudancasSaoGuardadas) {
    for (const char *linha : {"consulta", "lista", "xyz", "altera 3 Bia", "busca Zé", "remove Zé",
                              "retira   x", "insere 5x A"})
        EXPECT_TRUE(triagem.trata(linha));
    EXPECT_EQ(armazem.conteudo(), antes);
    EXPECT_TRUE(triagem.trata("  altera\t+0009   Bia "));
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

// Random heaps with many ties, repeated names and both limits: each time
// the journal is rewritten, the new journal replays to the same array.
TEST(DiarioReescrito, RefazOMesmoArranjo) {
    int reescritas = 0;
    for (unsigned semente = 0; semente < 300; semente++) {
        std::mt19937 sorte(semente);
        Sorteio fonte{sorte};
        ArmazemNaMemoria armazem;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario", 0));
        for (int i = 0, vistas = 0; i < 200; i++) {
            const std::string linha = roteiro::mudanca(fonte);
            triagem.trata(std::string_view(linha).substr(0, linha.size() - 1));
            // Past four lines per patient, it is rewritten at once.
            const auto linhas = static_cast<int>(
                std::count(armazem.conteudo().begin(), armazem.conteudo().end(), '\n'));
            ASSERT_LE(linhas, 4 * tamanho_FilaPrio(triagem.fila()))
                << "seed " << semente << ", not rewritten:\n"
                << armazem.conteudo();
            if (armazem.substituicoes == vistas) continue;
            vistas = armazem.substituicoes;
            reescritas++;
            ArmazemNaMemoria copia(armazem.conteudo());
            Fluxo nada;
            Triagem refeita(nada.get(), nada.get());
            ASSERT_TRUE(refeita.usa_diario(copia, "copia"));
            ASSERT_EQ(listagem(refeita.fila()), listagem(triagem.fila()))
                << "seed " << semente << ", the journal:\n"
                << armazem.conteudo();
        }
        ASSERT_EQ(erros.texto().find("cannot"), std::string::npos) << erros.texto();
    }
    EXPECT_GT(reescritas, 300) << "too few rewrites to test them";
}

// After a rewrite, the journal's length is the new file's: a failure then
// cuts back to it, and says nothing of a cut that could not be made.
TEST(DiarioReescrito, FalhaDepoisCortaAoNovo) {
    ArmazemNaMemoria armazem("insere 1 Ana\nretira\ninsere 2 Bia\naltera 4 Bia\naltera 3 Bia\n");
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    ASSERT_TRUE(triagem.usa_diario(armazem, "diario", 0));
    ASSERT_EQ(armazem.conteudo(), "insere 3 Bia\n");
    erros.novo();
    armazem.erro_ao_sincronizar = EIO;
    EXPECT_FALSE(triagem.trata("insere 1 Caio"));
    EXPECT_EQ(erros.novo(),
              "fila_triagem: line 1: cannot keep the change in the journal "
              "'diario': " +
                  std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(armazem.conteudo(), "insere 3 Bia\n");
}

// Renamed over the journal, the new file's name is kept only once its
// folder is synced: when that fails, no further change may be acknowledged.
TEST(DiarioReescrito, PastaQueNaoSincronizaPara) {
    ArmazemNaMemoria armazem("insere 2 Bia\n");
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    ASSERT_TRUE(triagem.usa_diario(armazem, "diario", 0));
    erros.novo();
    armazem.erro_da_pasta = EIO;
    EXPECT_TRUE(triagem.trata("altera 3 Bia"));
    EXPECT_TRUE(triagem.trata("altera 4 Bia"));
    EXPECT_TRUE(triagem.trata("altera 5 Bia"));
    EXPECT_FALSE(triagem.trata("altera 6 Bia"));
    EXPECT_EQ(armazem.substituicoes, 1);
    EXPECT_EQ(erros.novo(), "fila_triagem: cannot keep the journal 'diario' rewritten: " +
                                std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(triagem.estado(), 1);
}

// The same at the start, where the journal is rewritten before any line:
// the console stops with status 1, as for a change not kept, not 2 as for
// a journal refused.
TEST(DiarioReescrito, PastaQueNaoSincronizaNaPartida) {
    // Five lines for one patient: more than four.
    ArmazemNaMemoria armazem(
        "insere 2 Bia\naltera 3 Bia\naltera 4 Bia\naltera 5 Bia\naltera 6 Bia\n");
    armazem.erro_da_pasta = EIO;
    std::FILE *entrada = std::tmpfile();
    ASSERT_NE(entrada, nullptr);
    Fluxo saida, erros;
    EXPECT_EQ(
        roda_triagem(entrada, saida.get(), erros.get(), false, "roteiro", &armazem, "diario", 0),
        1);
    std::fclose(entrada);
    EXPECT_EQ(armazem.substituicoes, 1);
    EXPECT_EQ(erros.texto(),
              "fila_triagem: journal 'diario': 5 changes replayed, 1 patient waiting; the last: "
              "'altera 6 Bia'\nfila_triagem: cannot keep the journal 'diario' rewritten: " +
                  std::string(std::strerror(EIO)) + "\n");
}

// A rename that fails leaves the journal as it was, and the console goes on;
// one that cannot take the journal back after it stops, everything kept.
TEST(DiarioReescrito, RenomeQueFalha) {
    struct Caso {
        const char *nome;
        int erro;
        bool segue;
        std::string erros;
    };
    const Caso casos[] = {
        {"recusado", EACCES, true,
         "fila_triagem: journal 'diario': cannot rewrite it shorter: " +
             std::string(std::strerror(EACCES)) + "; it is kept as it is\n"},
        {"perdido", diario_perdido, false,
         "fila_triagem: journal 'diario': cannot rewrite it shorter, nor take it back: another "
         "console may have it; every change so far is kept in it\n"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ArmazemNaMemoria armazem("insere 2 Bia\n");
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario", 0));
        erros.novo();
        armazem.erro_ao_renomear = caso.erro;
        EXPECT_TRUE(triagem.trata("altera 3 Bia"));
        EXPECT_TRUE(triagem.trata("altera 4 Bia"));
        EXPECT_TRUE(triagem.trata("altera 5 Bia"));
        EXPECT_EQ(triagem.trata("altera 6 Bia"), caso.segue);
        EXPECT_EQ(erros.novo(), caso.erros);
        EXPECT_EQ(triagem.estado(), caso.segue ? 0 : 1);
        EXPECT_EQ(armazem.substituicoes, 0);
        EXPECT_EQ(armazem.conteudo(),
                  "insere 2 Bia\naltera 3 Bia\naltera 4 Bia\naltera 5 Bia\naltera 6 Bia\n");
    }
}

// A batch that cannot be kept stops the console, also when a listing ends it.
TEST_F(Diario, LoteQueFalhaAntesDeUmaListagemPara) {
    armazem.erro_ao_sincronizar = EIO;
    EXPECT_TRUE(triagem.trata("insere 1 Caio", false, true));
    EXPECT_FALSE(triagem.trata("lista", false, true));
    EXPECT_EQ(saida.texto(), "");
    EXPECT_EQ(triagem.estado(), 1);
}

// Over random scripts, the power goes at every operation of the journal's
// storage in turn; each restart must give the acknowledged queue plus a
// prefix of the batch in flight: the lines one at a time, all waiting at
// once, and either way with the journal rewritten as soon as it can be.
struct ComoChegam {
    const char *nome;
    Conduta conduta;
};

class CorteDeEnergia : public ::testing::TestWithParam<ComoChegam> {};

TEST_P(CorteDeEnergia, EmCadaOperacaoDoDiario) {
    const Conduta conduta = GetParam().conduta;
    long cortes = 0, substituicoes = 0;
    for (unsigned semente = 0; semente < 150; semente++) {
        std::mt19937 sorte(semente);
        Sorteio fonte{sorte};
        std::string texto;
        for (int i = 0; i < 40; i++)
            texto += fonte.byte() % 4 ? roteiro::mudanca(fonte) : roteiro::linha(fonte);
        const std::vector<LinhaLida> linhas = linhas_de(texto);
        const std::vector<std::string> heaps = heaps_de(linhas);
        long total = 0;
        int reescritas = 0;
        ASSERT_EQ(confere_corte(linhas, heaps, -1, sorte, conduta, &total, &reescritas), "");
        substituicoes += reescritas;
        for (long corte = 0; corte <= total; corte++, cortes++) {
            const std::string falha = confere_corte(linhas, heaps, corte, sorte, conduta);
            ASSERT_EQ(falha, "") << "seed " << semente;
        }
    }
    // A batch asks for fewer operations than its lines one at a time.
    EXPECT_GT(cortes, 150 * (conduta.em_lote ? 5 : 20))
        << "the scripts change the queue too seldom to test much";
    if (conduta.folga == 0) {
        EXPECT_GT(substituicoes, 30) << "too few rewrites to test them";
    }
}

INSTANTIATE_TEST_SUITE_P(Diario, CorteDeEnergia,
                         ::testing::Values(ComoChegam{"uma_a_uma", {false, folga_do_diario}},
                                           ComoChegam{"em_lote", {true, folga_do_diario}},
                                           ComoChegam{"uma_a_uma_reescrito", {false, 0}},
                                           ComoChegam{"em_lote_reescrito", {true, 0}}),
                         [](const auto &info) { return std::string(info.param.nome); });

// A script of changes that never empties the queue: 75 patients, then
// their priorities changed in turn, n lines in all.
std::string sem_esvaziar(int n) {
    std::string texto;
    for (int i = 0; i < n; i++) {
        const std::string nome = "Paciente " + std::to_string(i % 75);
        texto += (i < 75 ? "insere " : "altera ") + std::to_string(i % 7) + " " + nome + "\n";
    }
    return texto;
}

// What the stand-in is asked for to keep one change alone, and to keep one
// and rewrite the journal after it.
struct Custo {
    long mudanca = 0, reescrita = 0;
};
Custo custo_do_diario() {
    ArmazemNaMemoria armazem;
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    Custo custo;
    if (!triagem.usa_diario(armazem, "diario", 0)) return custo;
    long antes = armazem.operacoes;
    triagem.trata("insere 1 A");
    custo.mudanca = armazem.operacoes - antes;
    for (const char *linha : {"altera 2 A", "altera 1 A", "altera 2 A"}) triagem.trata(linha);
    antes = armazem.operacoes;
    triagem.trata("altera 1 A");  // the fifth line for one patient
    custo.reescrita = armazem.operacoes - antes;
    if (armazem.substituicoes != 1) custo.reescrita = 0;
    return custo;
}

// A script read from a file, in blocks: each block pays at most one kept
// batch, and a rewrite comes once every lotes_por_reescrita batches at
// most, however many lines they hold, when a block's lines run out.
TEST(Ritmo, UmLoteEUmaReescritaPorBlocoLido) {
    const Custo custo = custo_do_diario();
    ASSERT_GT(custo.reescrita, custo.mudanca) << "no rewrite to measure";
    // (changes, whether a heap listing comes every 50 lines)
    const std::pair<int, bool> casos[] = {{2000, false}, {20000, false}, {20000, true}};
    for (const auto &[linhas, listagens] : casos) {
        SCOPED_TRACE(std::to_string(linhas) + (listagens ? " with listings" : ""));
        std::string texto;
        const std::string mudancas = sem_esvaziar(linhas);
        for (std::size_t inicio = 0, n = 0; inicio < mudancas.size(); n++) {
            const std::size_t fim = mudancas.find('\n', inicio) + 1;
            texto += mudancas.substr(inicio, fim - inicio);
            if (listagens && n % 50 == 49) texto += "heap\n";
            inicio = fim;
        }
        texto += "tamanho\n";
        std::FILE *arquivo = std::tmpfile();
        ASSERT_NE(arquivo, nullptr);
        ASSERT_EQ(std::fwrite(texto.data(), 1, texto.size(), arquivo), texto.size());
        std::rewind(arquivo);
        ArmazemNaMemoria armazem;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario"));
        const long antes = armazem.operacoes;
        EXPECT_EQ(roda_linhas(arquivo, triagem, false, "roteiro"), 0) << erros.texto();
        std::fclose(arquivo);
        const std::string impresso = saida.texto();
        ASSERT_GE(impresso.size(), 10u);
        EXPECT_EQ(impresso.substr(impresso.size() - 10), "75 of 100\n");
        const auto blocos =
            static_cast<long>((texto.size() + bloco_de_entrada - 1) / bloco_de_entrada);
        // A rewrite comes once every lotes_por_reescrita batches at most,
        // the first at the first block's end, and only at the end of a
        // block: a listing keeps the batch before it, but does not rewrite
        // the journal.
        const long por_reescrita = static_cast<long>(lotes_por_reescrita);
        const long reescritas = listagens ? blocos : (blocos + por_reescrita - 1) / por_reescrita;
        if (!listagens) {
            EXPECT_LE(armazem.operacoes - antes,
                      blocos * custo.mudanca + reescritas * (custo.reescrita - custo.mudanca))
                << "more than a batch for each of " << blocos << " blocks and a rewrite for "
                << reescritas;
        }
        EXPECT_LE(armazem.substituicoes, reescritas);
        EXPECT_GE(armazem.substituicoes, 1);
        // Past its last rewrite, it holds at most the changes of the
        // batches a rewrite waits for (each line 20 bytes at least), and
        // rebuilds the same queue.
        const auto no_diario =
            std::count(armazem.conteudo().begin(), armazem.conteudo().end(), '\n');
        EXPECT_LE(no_diario, static_cast<long>(4 * 75 + folga_do_diario) +
                                 por_reescrita * static_cast<long>(bloco_de_entrada) / 20);
        ArmazemNaMemoria copia(armazem.conteudo());
        Fluxo nada;
        Triagem refeita(nada.get(), nada.get());
        ASSERT_TRUE(refeita.usa_diario(copia, "copia"));
        EXPECT_EQ(listagem(refeita.fila()), listagem(triagem.fila()));
    }
}

// Lines that keep waiting: the batch is kept and printed as soon as what
// it holds, changes for the journal and output, results or refusals,
// reaches maior_lote bytes, not before; the journal is rewritten only once
// no line is waiting.
TEST(Ritmo, LoteLimitadoPeloQueGuarda) {
    // (what prints between the changes, the bytes it holds, 0 for ajuda's
    // list, and how many of it come between two changes): three batches'
    // changes stay under the journal's limit.
    struct Caso {
        std::string entre;
        std::size_t quanto;
        int vezes;
    };
    // A change's line and a refusal of 16 bytes each, a power of two, reach
    // the limit exactly.
    const Caso casos[] = {{"ajuda", 0, 1},
                          {"xyz", std::strlen("unknown command 'xyz'; ajuda lists them"), 7},
                          {"insere", std::strlen("missing priority"), 15}};
    for (const auto &[entre, quanto, vezes] : casos) {
        SCOPED_TRACE(entre);
        ArmazemNaMemoria armazem;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario"));
        ASSERT_TRUE(triagem.trata("insere 1 ABCDEF"));
        Fluxo ajuda;
        Triagem so_ajuda(ajuda.get(), ajuda.get());
        so_ajuda.trata("ajuda");
        const std::size_t por_linha = quanto != 0 ? quanto : ajuda.texto().size();
        std::size_t guardado = 0, lotes = 0;
        saida.novo();
        erros.novo();
        for (int i = 0; lotes < 3; i++) {
            const bool imprime = i % (vezes + 1) != 0;
            const std::string linha = imprime                    ? entre
                                      : i % (2 * vezes + 2) == 0 ? "altera 2 ABCDEF"
                                                                 : "altera 1 ABCDEF";
            triagem.trata(linha, false, true);
            const std::size_t esta = imprime ? por_linha : linha.size() + 1;
            guardado += esta;
            if (saida.novo().size() + erros.novo().size() == 0) {
                ASSERT_LT(guardado, maior_lote) << "not kept at " << guardado << " bytes held";
                continue;
            }
            ASSERT_GE(guardado, maior_lote) << "kept with only " << guardado << " bytes held";
            ASSERT_LT(guardado - esta, maior_lote);
            guardado = 0;
            lotes++;
        }
        EXPECT_EQ(armazem.substituicoes, 0) << "rewritten while lines were waiting";
        triagem.trata("tamanho");
        EXPECT_EQ(armazem.substituicoes, 1);
        EXPECT_EQ(std::count(armazem.conteudo().begin(), armazem.conteudo().end(), '\n'), 1);
    }
}

// A batch that cannot be kept holds nothing afterwards.
TEST_F(Diario, LoteQueFalhaNaoRetemNada) {
    EXPECT_TRUE(triagem.trata("insere 1 Caio", false, true));
    EXPECT_TRUE(triagem.trata("consulta", false, true));
    EXPECT_EQ(triagem.em_espera(), 2u);
    armazem.erro_ao_sincronizar = EIO;
    EXPECT_FALSE(triagem.fecha_lote());
    EXPECT_EQ(triagem.em_espera(), 0u);
    EXPECT_EQ(saida.texto(), "");
}

// One line held is printed before a listing too.
TEST_F(Diario, UmaLinhaRetidaAntesDaListagem) {
    EXPECT_TRUE(triagem.trata("consulta", false, true));
    EXPECT_TRUE(triagem.trata("heap", false, true));
    EXPECT_EQ(saida.texto(),
              "Prio: 5 \tNome: Ana\n0) Prio: 5 \tNome: Ana\n1) Prio: 3 \tNome: Bia\n");
}

// Each listing is written as it is made: a line held before it prints first.
TEST_F(Diario, CadaListagemDepoisDoQueEstaRetido) {
    for (const Comando &comando : tabela_de_comandos()) {
        if (!comando.listagem) continue;
        const std::string listagem = bem_formada(comando);
        SCOPED_TRACE(listagem);
        saida.novo();
        EXPECT_TRUE(triagem.trata("consulta", false, true));
        EXPECT_TRUE(triagem.trata(listagem, false, true));
        EXPECT_EQ(saida.novo().rfind("Prio: 5 \tNome: Ana\n", 0), 0u);
    }
}

// A journal holds changes alone: after "insere 1 A", a well-formed line of
// every command of the table is replayed when it changes the queue, and
// refused when not, as a blank line and a comment are.
TEST(Reproducao, SoOQueMuda) {
    std::vector<std::pair<std::string, bool>> casos = {{"", false}, {"# nota", false}};
    for (const Comando &comando : tabela_de_comandos())
        casos.emplace_back(bem_formada(comando), comando.muda);
    for (const auto &[linha, muda] : casos) {
        SCOPED_TRACE(linha);
        ArmazemNaMemoria armazem("insere 1 A\n" + linha + "\n");
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        EXPECT_EQ(triagem.usa_diario(armazem, "d"), muda);
        if (!muda) {
            EXPECT_EQ(erros.texto(),
                      "fila_triagem: journal 'd': line 2: not a change to the queue; damaged, or "
                      "not a journal: left as it is\n");
        }
    }
}

// A page of zeros that a file system left inside a batch, lines after it:
// the line that holds it is too long to keep, and is refused for its zeros,
// wherever they stand in it; a long line without one, for its length.
TEST(Reproducao, PaginaDeZerosNoMeio) {
    const struct {
        std::string linha, motivo;
    } casos[] = {
        {std::string(4096, '\0'), "line holds a NUL byte"},
        {"insere 1 " + std::string(2000, 'a') + std::string(1, '\0'), "line holds a NUL byte"},
        {std::string(4096, 'a'), "line longer than 1024 bytes"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.motivo);
        ArmazemNaMemoria armazem("insere 1 A\n" + caso.linha + "\ninsere 2 B\n");
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        EXPECT_FALSE(triagem.usa_diario(armazem, "d"));
        EXPECT_EQ(erros.texto(), "fila_triagem: journal 'd': line 2: " + caso.motivo +
                                     "; damaged, or not a journal: left as it is\n");
    }
}

// Without a journal there is no sync to share: lines waiting or not, each
// prints as it is carried out, and nothing is held.
TEST(Console, SemDiarioNadaFicaRetido) {
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    EXPECT_TRUE(triagem.trata("insere 1 A", false, true));
    EXPECT_TRUE(triagem.trata("consulta", false, true));
    EXPECT_TRUE(triagem.trata("xyz", false, true));
    EXPECT_EQ(triagem.em_espera(), 0u);
    EXPECT_EQ(saida.texto(), "Prio: 1 \tNome: A\n");
    EXPECT_EQ(erros.texto(), "fila_triagem: line 3: unknown command 'xyz'; ajuda lists them\n");
}

// A queue made through the module's functions may hold a name the
// console's lines cannot give back: its inserts, replayed, would build
// another array, so there is no short journal for it.
TEST(Insercoes, NomeQueUmaLinhaNaoDevolve) {
    for (const char *nome : {" Ana", "Ana ", "A\x01"}) {
        SCOPED_TRACE(cita(nome));
        std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(),
                                                                   &libera_FilaPrio);
        ASSERT_NE(fila, nullptr);
        ASSERT_EQ(insere_FilaPrio(fila.get(), "Bia", 3), 1);
        ASSERT_EQ(insere_FilaPrio(fila.get(), nome, 5), 1);
        EXPECT_EQ(diario_curto(fila.get()), "");
    }
}

// A command is its whole word: one that only begins like one is unknown.
TEST(Console, SoAPalavraInteira) {
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    EXPECT_TRUE(triagem.trata("insert 1 A"));
    EXPECT_EQ(erros.texto(), "fila_triagem: line 1: unknown command 'insert'; ajuda lists them\n");
}

// Lines that never stop waiting and print nothing: the journal is rewritten
// before it grows limite_do_diario lines past its rewrite length. When the
// rewrite cannot be made, the batch goes on rather than being kept at every
// line past the limit, and the rewrite is tried again once the journal is
// twice as long, exactly.
TEST(Ritmo, ReescritoAntesDoLimite) {
    const std::uint64_t comprimento = 4 * 1 + folga_do_diario;
    const long guardar = custo_do_diario().mudanca;
    ASSERT_GT(guardar, 0);
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "failing" : "made");
        ArmazemNaMemoria armazem;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario"));
        ASSERT_TRUE(triagem.trata("insere 1 A"));
        if (falha) armazem.erro_ao_substituir = EACCES;
        // The lines in the journal, the insere and the changes since the
        // last rewrite, at each line that kept its batch and tried one.
        std::vector<std::uint64_t> tentativas;
        std::size_t escritas = 0, antes = armazem.conteudo().size();
        std::uint64_t no_diario = 1;
        for (std::uint64_t i = 0; i < 5 * limite_do_diario / 2; i++) {
            const long operacoes = armazem.operacoes;
            ASSERT_TRUE(triagem.trata(i % 2 ? "altera 1 A" : "altera 2 A", false, true));
            no_diario++;
            if (armazem.conteudo().size() != antes) escritas++;
            antes = armazem.conteudo().size();
            ASSERT_LE(escritas, 4u) << "kept at every line past the limit";
            if (armazem.operacoes - operacoes > guardar) {
                tentativas.push_back(no_diario);
                if (!falha) no_diario = 1;
            }
        }
        const std::uint64_t limite = comprimento + limite_do_diario;
        const std::vector<std::uint64_t> esperadas =
            falha ? std::vector<std::uint64_t>{limite, 2 * limite}
                  : std::vector<std::uint64_t>{limite, limite};
        EXPECT_EQ(tentativas, esperadas);
        EXPECT_EQ(armazem.substituicoes, falha ? 0 : 2);
        EXPECT_EQ(erros.texto().empty(), !falha);
    }
}

// Batches that each leave the journal long: a rewrite comes at the first,
// then once every lotes_por_reescrita batches; with no allowance (the test
// build's), every other batch.
TEST(Ritmo, UmaReescritaACadaTantosLotes) {
    const struct {
        std::uint64_t folga, lotes;
    } casos[] = {{folga_do_diario, lotes_por_reescrita}, {0, 2}};
    for (const auto &caso : casos) {
        SCOPED_TRACE("allowance " + std::to_string(caso.folga));
        ArmazemNaMemoria armazem;
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        ASSERT_TRUE(triagem.usa_diario(armazem, "diario", caso.folga));
        ASSERT_TRUE(triagem.trata("insere 1 A"));
        // More lines than four for the one patient plus the allowance.
        const std::uint64_t por_lote = 4 + caso.folga + 1, lotes = 4 * caso.lotes;
        std::vector<std::uint64_t> reescritos;  // the batches after which it was rewritten
        for (std::uint64_t lote = 0; lote < lotes; lote++) {
            for (std::uint64_t i = 0; i < por_lote; i++)
                ASSERT_TRUE(
                    triagem.trata(i % 2 ? "altera 1 A" : "altera 2 A", false, i + 1 < por_lote));
            if (static_cast<std::size_t>(armazem.substituicoes) > reescritos.size())
                reescritos.push_back(lote);
        }
        const std::vector<std::uint64_t> esperados{0, caso.lotes, 2 * caso.lotes, 3 * caso.lotes};
        EXPECT_EQ(reescritos, esperados);
    }
}

// The limit falls as patients leave: a line that removes one takes the
// journal past it at once, without ever standing at it, and the batch is
// kept and the journal rewritten there.
TEST(Ritmo, LimiteQueCaiAbaixoDoDiario) {
    ArmazemNaMemoria armazem;
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    ASSERT_TRUE(triagem.usa_diario(armazem, "diario"));
    ASSERT_TRUE(triagem.trata("insere 1 A"));
    ASSERT_TRUE(triagem.trata("insere 1 B"));
    const std::uint64_t limite_com_dois = 4 * 2 + folga_do_diario + limite_do_diario;
    // Lines waiting, up to one short of the limit with two patients.
    for (std::uint64_t linhas = 2; linhas + 1 < limite_com_dois; linhas++)
        ASSERT_TRUE(triagem.trata(linhas % 2 ? "altera 1 A" : "altera 2 A", false, true));
    EXPECT_EQ(armazem.substituicoes, 0);
    EXPECT_EQ(armazem.conteudo(), "insere 1 A\ninsere 1 B\n");
    // With one patient, its limit is four lines lower.
    ASSERT_TRUE(triagem.trata("remove B", false, true));
    EXPECT_EQ(armazem.substituicoes, 1);
    EXPECT_EQ(armazem.conteudo(), "insere 2 A\n");
}

// A rewrite that cannot be made: said once, tried again as the journal
// doubles, not every few lines; made once it can be, and a later failure
// is said once again.
TEST(Ritmo, ReescritaQueNaoSeFazAvisaUmaVez) {
    ArmazemNaMemoria armazem;
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    ASSERT_TRUE(triagem.usa_diario(armazem, "diario", 0));
    ASSERT_TRUE(triagem.trata("insere 1 A"));
    const std::string aviso = "fila_triagem: journal 'diario': cannot rewrite it shorter: " +
                              std::string(std::strerror(EACCES)) + "; it is kept as it is\n";
    // A line that tries a rewrite asks the stand-in for more than one that
    // does not; lines run until the first rewrite is made.
    long menor = -1, linhas = 1;
    auto roda = [&](int n) {
        std::vector<long> custos, no_diario;
        for (int i = 0; i < n && armazem.substituicoes == 0; i++) {
            const long antes = armazem.operacoes;
            triagem.trata(i % 2 ? "altera 1 A" : "altera 2 A");
            custos.push_back(armazem.operacoes - antes);
            no_diario.push_back(++linhas);
            if (menor < 0 || custos.back() < menor) menor = custos.back();
        }
        // The journal's lines at each line that tried.
        std::vector<long> tentativas;
        for (std::size_t i = 0; i < custos.size(); i++)
            if (custos[i] > menor) tentativas.push_back(no_diario[i]);
        return tentativas;
    };
    armazem.erro_ao_substituir = EACCES;
    const std::vector<long> tentativas = roda(3000);
    EXPECT_EQ(erros.novo(), aviso);
    // Past four lines for the one patient, then at twice the length each time.
    EXPECT_EQ(tentativas, (std::vector<long>{5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560}));
    EXPECT_EQ(armazem.substituicoes, 0);
    armazem.erro_ao_substituir = 0;
    const long falhas = linhas;
    roda(2 * falhas);
    EXPECT_EQ(armazem.substituicoes, 1) << "not rewritten once it could be";
    EXPECT_LE(linhas - falhas, falhas) << "tried again later than at twice the length";
    EXPECT_EQ(erros.novo(), "");
    armazem.erro_ao_substituir = EACCES;
    for (int i = 0; i < 100; i++) triagem.trata(i % 2 ? "altera 1 A" : "altera 2 A");
    EXPECT_EQ(erros.novo(), aviso);
}

// A journal of one line in a folder of its own, which must hold nothing
// else once the test is done.
class DiarioNoDisco : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mkdtemp(pasta), nullptr);
        caminho = std::string(pasta) + "/diario";
        std::ofstream(caminho) << "insere 1 Ana\n";
    }
    void TearDown() override {
        std::remove(caminho.c_str());
        EXPECT_EQ(rmdir(pasta), 0) << "a file was left beside the journal";
    }

    char pasta[19] = "/tmp/diario-XXXXXX";
    std::string caminho;
    std::string problema;
};

// Two consoles opened the journal before a third rewrote it, and lock it
// after: each finds the name on the new file. The first is refused while
// the third holds it; the second, once it ended, starts on the new file,
// never on the one replaced.
TEST_F(DiarioNoDisco, TrancaOArquivoQueONomeNomeia) {
    auto primeiro = abre_armazem(caminho.c_str(), problema);
    auto segundo = abre_armazem(caminho.c_str(), problema);
    {
        auto terceiro = abre_armazem(caminho.c_str(), problema);
        ASSERT_TRUE(primeiro && segundo && terceiro) << problema;
        ASSERT_EQ(terceiro->tranca(), 0);
        std::string deixado;
        ASSERT_EQ(terceiro->substitui("insere 2 Bia\n", deixado), 0);
        EXPECT_EQ(primeiro->tranca(), EWOULDBLOCK);
    }
    EXPECT_EQ(segundo->tranca(), 0);
    char lido[64];
    std::size_t n = 0;
    ASSERT_EQ(segundo->le(lido, sizeof lido, n), 0);
    EXPECT_EQ(std::string(lido, n), "insere 2 Bia\n");
    EXPECT_EQ(segundo->confere_nome(), 0);
}

// Between the opening and the lock, the name went to something that is not
// a journal: the console does not start.
TEST_F(DiarioNoDisco, NomeQueDeixouDeSerArquivo) {
    auto diario = abre_armazem(caminho.c_str(), problema);
    ASSERT_TRUE(diario) << problema;
    ASSERT_EQ(std::remove(caminho.c_str()), 0);
    ASSERT_EQ(mkfifo(caminho.c_str(), 0600), 0);
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    EXPECT_FALSE(triagem.usa_diario(*diario, "d"));
    EXPECT_EQ(erros.texto(),
              "fila_triagem: cannot lock the journal 'd': it was removed or replaced\n");
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "listagem.h"
#include "modelo.h"

namespace {

using Fila = std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)>;

Fila nova_fila() {
    Fila fila(cria_FilaPrio(), &libera_FilaPrio);
    if (fila == nullptr) throw std::bad_alloc();
    return fila;
}

struct Entrada {
    std::string nome;
    int prio;
};

Fila fila_com(const std::vector<Entrada> &entradas) {
    Fila fila = nova_fila();
    for (const Entrada &e : entradas) {
        if (insere_FilaPrio(fila.get(), e.nome.c_str(), e.prio) != 1)
            throw std::logic_error(e.nome);
    }
    return fila;
}

// The names in heap-array order, as the listing shows them.
std::vector<std::string> nomes_no_array(const FilaPrio *fp) {
    const auto linhas = le_listagem(listagem(fp));
    std::vector<std::string> nomes;
    for (const LinhaListagem &l : linhas.value()) nomes.push_back(l.nome);
    return nomes;
}

std::string frente(const FilaPrio *fp) {
    char nome[30] = "";
    EXPECT_EQ(consulta_FilaPrio(fp, nome), 1);
    return nome;
}

// Peeks and removes until empty: the names in the order they leave.
std::vector<std::string> esvazia(FilaPrio *fp) {
    std::vector<std::string> ordem;
    for (char nome[30]; consulta_FilaPrio(fp, nome) == 1; remove_FilaPrio(fp))
        ordem.push_back(nome);
    return ordem;
}

using Nomes = std::vector<std::string>;

// Test cases below print as their description, in test names and failures.
template <typename Caso>
auto operator<<(std::ostream &saida, const Caso &caso) -> decltype(caso.descricao, saida) {
    return saida << caso.descricao;
}

TEST(Fila, NovaEstaVazia) {
    Fila fila = nova_fila();
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 0);
    EXPECT_EQ(listagem(fila.get()), "");
}

TEST(Fila, FilasSaoIndependentes) {
    Fila a = fila_com({{"A", 1}});
    Fila b = fila_com({{"B", 2}, {"C", 3}});
    remove_FilaPrio(b.get());
    EXPECT_EQ(tamanho_FilaPrio(a.get()), 1);
    EXPECT_EQ(frente(a.get()), "A");
    EXPECT_EQ(frente(b.get()), "B");
}

TEST(Fila, HandleNuloERecusadoPorTodas) {
    EXPECT_EQ(tamanho_FilaPrio(nullptr), -1);
    EXPECT_EQ(estaCheia_FilaPrio(nullptr), -1);
    EXPECT_EQ(estaVazia_FilaPrio(nullptr), -1);
    EXPECT_EQ(insere_FilaPrio(nullptr, "A", 1), 0);
    EXPECT_EQ(remove_FilaPrio(nullptr), 0);
    char nome[30] = "intacto";
    EXPECT_EQ(consulta_FilaPrio(nullptr, nome), 0);
    EXPECT_STREQ(nome, "intacto");
    int prio = 77;
    EXPECT_EQ(consultaPrioridade_FilaPrio(nullptr, &prio), 0);
    EXPECT_EQ(prio, 77);
    EXPECT_EQ(listagem(nullptr), "");
    EXPECT_EQ(escreve_FilaPrio(nullptr, stdout), 0);
    libera_FilaPrio(nullptr);
}

TEST(Fila, CheiaComCemRecusaACentesimaPrimeira) {
    Fila fila = nova_fila();
    for (int i = 0; i < 99; i++) ASSERT_EQ(insere_FilaPrio(fila.get(), "n", i), 1);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 0);
    ASSERT_EQ(insere_FilaPrio(fila.get(), "topo", 1000), 1);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 100);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 0);

    const std::string antes = listagem(fila.get());
    EXPECT_EQ(insere_FilaPrio(fila.get(), "intruso", 2000), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 100);
    EXPECT_EQ(frente(fila.get()), "topo");
    EXPECT_EQ(listagem(fila.get()), antes);

    ASSERT_EQ(remove_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 0);
    EXPECT_EQ(insere_FilaPrio(fila.get(), "de novo", 1), 1);
}

TEST(Fila, RemoverOUnicoDeixaVazia) {
    Fila fila = fila_com({{"So", 4}});
    EXPECT_EQ(remove_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 1);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
    EXPECT_EQ(remove_FilaPrio(fila.get()), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
    EXPECT_EQ(insere_FilaPrio(fila.get(), "Outro", 1), 1);
    EXPECT_EQ(frente(fila.get()), "Outro");
}

// A refused peek leaves every byte of the caller's buffer as it was.
TEST(Fila, ConsultaRecusadaNaoEscreveNoBuffer) {
    Fila nova = nova_fila();
    Fila esvaziada = fila_com({{"A", 1}, {"B", 2}});
    remove_FilaPrio(esvaziada.get());
    remove_FilaPrio(esvaziada.get());
    for (const FilaPrio *fp :
         {static_cast<const FilaPrio *>(nullptr), static_cast<const FilaPrio *>(nova.get()),
          static_cast<const FilaPrio *>(esvaziada.get())}) {
        char nome[30];
        std::memset(nome, 0x5A, sizeof nome);
        EXPECT_EQ(consulta_FilaPrio(fp, nome), 0);
        for (char c : nome) ASSERT_EQ(c, 0x5A);
    }
    Fila cheia = fila_com({{"A", 1}});
    EXPECT_EQ(consulta_FilaPrio(cheia.get(), nullptr), 0);
    EXPECT_EQ(tamanho_FilaPrio(cheia.get()), 1);
}

TEST(Fila, ConsultaNaoMudaAFila) {
    Fila fila = fila_com({{"A", 1}, {"B", 7}, {"C", 3}});
    const std::string antes = listagem(fila.get());
    EXPECT_EQ(frente(fila.get()), "B");
    EXPECT_EQ(frente(fila.get()), "B");
    int prio = 0;
    EXPECT_EQ(consultaPrioridade_FilaPrio(fila.get(), &prio), 1);
    EXPECT_EQ(prio, 7);
    EXPECT_EQ(listagem(fila.get()), antes);
}

// The peek writes the name and its terminator, and not one byte more.
TEST(Fila, ConsultaEscreveSoAteOTerminador) {
    Fila fila = fila_com({{"Ana", 1}});
    char nome[30];
    std::memset(nome, 0x5A, sizeof nome);
    ASSERT_EQ(consulta_FilaPrio(fila.get(), nome), 1);
    EXPECT_STREQ(nome, "Ana");
    for (std::size_t i = 4; i < sizeof nome; i++) ASSERT_EQ(nome[i], 0x5A) << i;
}

TEST(Fila, PrioridadeDaFrenteSegueAsRemocoes) {
    Fila fila = fila_com({{"Min", INT_MIN}, {"Zero", 0}, {"Max", INT_MAX}, {"Menos", -5}});
    for (int esperada : {INT_MAX, 0, -5, INT_MIN}) {
        int prio = 0;
        ASSERT_EQ(consultaPrioridade_FilaPrio(fila.get(), &prio), 1);
        EXPECT_EQ(prio, esperada);
        remove_FilaPrio(fila.get());
    }
}

// A refused read of the front's priority leaves the caller's int as it was.
TEST(Fila, ConsultaPrioridadeRecusadaNaoEscreve) {
    Fila nova = nova_fila();
    Fila esvaziada = fila_com({{"A", 1}});
    remove_FilaPrio(esvaziada.get());
    for (const FilaPrio *fp :
         {static_cast<const FilaPrio *>(nullptr), static_cast<const FilaPrio *>(nova.get()),
          static_cast<const FilaPrio *>(esvaziada.get())}) {
        int prio = 0x5A5A5A5A;
        EXPECT_EQ(consultaPrioridade_FilaPrio(fp, &prio), 0);
        EXPECT_EQ(prio, 0x5A5A5A5A);
    }
    Fila com_um = fila_com({{"A", 1}});
    EXPECT_EQ(consultaPrioridade_FilaPrio(com_um.get(), nullptr), 0);
    EXPECT_EQ(tamanho_FilaPrio(com_um.get()), 1);
}

struct CasoNome {
    const char *descricao;
    std::string nome;
    int esperado;
};

class Nome : public testing::TestWithParam<CasoNome> {};

TEST_P(Nome, AceitaAteVinteENoveCaracteres) {
    const CasoNome &caso = GetParam();
    Fila fila = fila_com({{"Antes", 5}});
    const std::string antes = listagem(fila.get());
    ASSERT_EQ(insere_FilaPrio(fila.get(), caso.nome.c_str(), 9), caso.esperado);
    if (caso.esperado == 1) {
        EXPECT_EQ(frente(fila.get()), caso.nome);
        EXPECT_EQ(tamanho_FilaPrio(fila.get()), 2);
    } else {
        EXPECT_EQ(listagem(fila.get()), antes);
    }
}

INSTANTIATE_TEST_SUITE_P(Fila, Nome,
                         testing::Values(CasoNome{"vazio", "", 1}, CasoNome{"um", "A", 1},
                                         CasoNome{"com_espacos", "  Ana  Maria ", 1},
                                         CasoNome{"vinte_e_nove", std::string(29, 'x'), 1},
                                         CasoNome{"trinta", std::string(30, 'x'), 0},
                                         CasoNome{"quarenta", std::string(40, 'x'), 0}),
                         [](const auto &info) { return std::string(info.param.descricao); });

TEST(Fila, NomeNuloERecusado) {
    Fila fila = fila_com({{"A", 1}});
    EXPECT_EQ(insere_FilaPrio(fila.get(), nullptr, 3), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 1);
    EXPECT_EQ(frente(fila.get()), "A");
}

// Thirty bytes with no terminator, in a heap block of exactly that size:
// reading one byte more is an overflow that the sanitizer build reports.
TEST(Fila, NomeSemTerminadorNaoELidoAlemDeTrintaBytes) {
    Fila fila = nova_fila();
    std::unique_ptr<char[]> nome(new char[30]);
    std::memset(nome.get(), 'y', 30);
    EXPECT_EQ(insere_FilaPrio(fila.get(), nome.get(), 1), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
}

TEST(Fila, GuardaUmaCopiaDoNome) {
    Fila fila = nova_fila();
    char nome[30] = "Original";
    ASSERT_EQ(insere_FilaPrio(fila.get(), nome, 1), 1);
    std::strcpy(nome, "Mudado");
    EXPECT_EQ(frente(fila.get()), "Original");
}

TEST(Listagem, FormatoExato) {
    EXPECT_EQ(listagem(fila_com({{"Teste", -3}}).get()), "0) Prio: -3 \tNome: Teste\n");
    EXPECT_EQ(listagem(fila_com({{"Max", INT_MAX}, {"Min", INT_MIN}, {"", 0}}).get()),
              "0) Prio: 2147483647 \tNome: Max\n"
              "1) Prio: -2147483648 \tNome: Min\n"
              "2) Prio: 0 \tNome: \n");
}

// imprime_FilaPrio writes to standard output exactly what escreve_FilaPrio
// writes to the stream it is given.
TEST(Listagem, ImprimeEscreveNaSaidaPadrao) {
    Fila fila = fila_com({{"A", 1}, {"B", 7}, {"C", 3}});
    testing::internal::CaptureStdout();
    imprime_FilaPrio(fila.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), listagem(fila.get()));
    EXPECT_EQ(listagem(fila.get()),
              linha_listagem(0, 7, "B") + linha_listagem(1, 1, "A") + linha_listagem(2, 3, "C"));
}

struct CasoEscrita {
    const char *descricao;
    const char *caminho;  // opened for the stream, or null for no stream
    const char *modo;
    bool vazia;
    int esperado;
};

class Escrita : public testing::TestWithParam<CasoEscrita> {};

TEST_P(Escrita, UmSoQuandoTudoFoiEscrito) {
    const CasoEscrita &caso = GetParam();
    Fila fila = caso.vazia ? nova_fila() : fila_com({{"A", 1}, {"B", 2}});
    std::FILE *saida = caso.caminho ? std::fopen(caso.caminho, caso.modo) : nullptr;
    if (caso.caminho) {
        ASSERT_NE(saida, nullptr) << caso.caminho;
    }
    EXPECT_EQ(escreve_FilaPrio(fila.get(), saida), caso.esperado);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), caso.vazia ? 0 : 2);
    if (saida) std::fclose(saida);
}

INSTANTIATE_TEST_SUITE_P(
    Listagem, Escrita,
    testing::Values(CasoEscrita{"descartada", "/dev/null", "w", false, 1},
                    CasoEscrita{"fila_vazia", "/dev/null", "w", true, 1},
                    CasoEscrita{"sem_fluxo", nullptr, nullptr, false, 0},
                    // The bytes fit in the stream's buffer: only the flush fails.
                    CasoEscrita{"dispositivo_cheio", "/dev/full", "w", false, 0},
                    CasoEscrita{"fluxo_so_de_leitura", "/dev/null", "r", false, 0}),
    [](const auto &info) { return std::string(info.param.descricao); });

struct CasoArranjo {
    const char *descricao;
    std::vector<Entrada> entradas;
    int remocoes;
    Nomes array;  // heap-array order after the removals
};

class Arranjo : public testing::TestWithParam<CasoArranjo> {};

TEST_P(Arranjo, EmpatesSeguemOsMovimentosDoHeap) {
    const CasoArranjo &caso = GetParam();
    Fila fila = fila_com(caso.entradas);
    for (int i = 0; i < caso.remocoes; i++) ASSERT_EQ(remove_FilaPrio(fila.get()), 1);
    EXPECT_EQ(nomes_no_array(fila.get()), caso.array);
    EXPECT_EQ(frente(fila.get()), caso.array.front());
}

INSTANTIATE_TEST_SUITE_P(
    Fila, Arranjo,
    testing::Values(
        // An entry equal to its parent rises above it.
        CasoArranjo{"igual_ao_pai_sobe", {{"X", 5}, {"Y", 5}}, 0, {"Y", "X"}},
        CasoArranjo{
            "quatro_iguais", {{"P", 3}, {"Q", 3}, {"R", 3}, {"S", 3}}, 0, {"S", "R", "Q", "P"}},
        CasoArranjo{
            "sem_empate", {{"K", 9}, {"L", 7}, {"M", 7}, {"N", 1}}, 0, {"K", "L", "M", "N"}},
        // Between equal children the left one is taken.
        CasoArranjo{"filhos_iguais_desce_a_esquerda",
                    {{"K", 9}, {"L", 7}, {"M", 7}, {"N", 1}},
                    1,
                    {"L", "N", "M"}},
        // An entry equal to its larger child stays where it is.
        CasoArranjo{"igual_ao_filho_fica", {{"K", 10}, {"L", 5}, {"M", 5}}, 1, {"M", "L"}},
        CasoArranjo{"demonstracao",
                    {{"Tuvek", 1},
                     {"Rasomi", 2},
                     {"Dolvet", 5},
                     {"Oprun", 8},
                     {"Welmur", 6},
                     {"Yaz", 4},
                     {"Teste", 9}},
                    0,
                    {"Teste", "Welmur", "Oprun", "Tuvek", "Dolvet", "Rasomi", "Yaz"}}),
    [](const auto &info) { return std::string(info.param.descricao); });

struct CasoSaida {
    const char *descricao;
    std::vector<Entrada> entradas;
    Nomes ordem;
};

class Saida : public testing::TestWithParam<CasoSaida> {};

TEST_P(Saida, OrdemEmQueSaem) {
    Fila fila = fila_com(GetParam().entradas);
    EXPECT_EQ(esvazia(fila.get()), GetParam().ordem);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fila, Saida,
    testing::Values(
        CasoSaida{"quatro_iguais_nao_e_fifo_nem_lifo",
                  {{"P", 3}, {"Q", 3}, {"R", 3}, {"S", 3}},
                  {"S", "P", "Q", "R"}},
        CasoSaida{
            "negativas", {{"Menos", -5}, {"Zero", 0}, {"Tres", 3}}, {"Tres", "Zero", "Menos"}},
        CasoSaida{"extremos",
                  {{"Min", INT_MIN},
                   {"Max", INT_MAX},
                   {"Zero", 0},
                   {"MenosUm", -1},
                   {"MaxMenosUm", INT_MAX - 1},
                   {"MinMaisUm", INT_MIN + 1}},
                  {"Max", "MaxMenosUm", "Zero", "MenosUm", "MinMaisUm", "Min"}},
        CasoSaida{
            "demonstracao",
            {{"Tuvek", 1}, {"Rasomi", 2}, {"Dolvet", 5}, {"Oprun", 8}, {"Welmur", 6}, {"Yaz", 4}},
            {"Oprun", "Welmur", "Dolvet", "Yaz", "Rasomi", "Tuvek"}}),
    [](const auto &info) { return std::string(info.param.descricao); });

// Long random runs against the plain swap-per-level queue: after every
// call the two arrays must be identical, ties included.
class MesmoArrayQueOModelo : public testing::TestWithParam<int> {};

TEST_P(MesmoArrayQueOModelo, EmSequenciasAleatorias) {
    const int niveis = GetParam();
    std::mt19937 gerador(static_cast<unsigned>(niveis) * 7919u);
    std::uniform_int_distribution<int> prioridade(0, niveis - 1);
    std::uniform_int_distribution<int> operacao(0, 9);
    Fila fila = nova_fila();
    FilaModelo modelo;
    for (int passo = 0; passo < 5000; passo++) {
        if (operacao(gerador) < 6) {
            const std::string nome = "p" + std::to_string(passo);
            const int prio = prioridade(gerador) - niveis / 2;
            ASSERT_EQ(insere_FilaPrio(fila.get(), nome.c_str(), prio), modelo.insere(nome, prio));
        } else {
            ASSERT_EQ(remove_FilaPrio(fila.get()), modelo.remove());
        }
        ASSERT_EQ(listagem(fila.get()), modelo.listagem()) << "passo " << passo;
        int prio = 0;
        const int *esperada = modelo.prioridade_frente();
        ASSERT_EQ(consultaPrioridade_FilaPrio(fila.get(), &prio), esperada != nullptr);
        if (esperada) {
            ASSERT_EQ(prio, *esperada);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fila, MesmoArrayQueOModelo, testing::Values(1, 2, 4, 1000));

}  // namespace

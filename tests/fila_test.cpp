// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "listagem.h"
#include "modelo.h"
#include "operacoes.h"
#include "sorteio.h"

namespace {

using Fila = std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)>;

// The release function is the deleter, so a test that returns early from a failed ASSERT still
// frees its queue. A null handle throws here, and the tests that follow can use get() without
// checking it.
Fila nova_fila() {
    Fila fila(cria_FilaPrio(), &libera_FilaPrio);
    if (fila == nullptr) throw std::bad_alloc();
    return fila;
}

struct Entrada {
    std::string nome;
    int prio;
};

// Entries go in one by one in the order given, and that order matters: with equal priorities it
// decides the heap array. A refused insertion throws with the name as its message, because ASSERT
// macros cannot be used in a function that returns a value.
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
    // The array is read back through the text listing and its parser, so the tests that compare
    // names here depend on both agreeing on the format.
    const auto linhas = le_listagem(listagem(fp));
    std::vector<std::string> nomes;
    for (const LinhaListagem &l : linhas.value()) nomes.push_back(l.nome);
    return nomes;
}

std::string frente(const FilaPrio *fp) {
    // The buffer starts as an empty string because EXPECT does not stop the function: after a
    // refused peek it still returns, and must not read uninitialised bytes.
    char nome[TAMANHO_NOME_FILA] = "";
    EXPECT_EQ(consulta_FilaPrio(fp, nome), 1);
    return nome;
}

// Peeks and removes until empty: the names in the order they leave.
std::vector<std::string> esvazia(FilaPrio *fp) {
    std::vector<std::string> ordem;
    // The peek is the loop condition and the removal its step, so each name is stored before its
    // entry goes. The refused peek on the empty queue ends the loop.
    for (char nome[TAMANHO_NOME_FILA]; consulta_FilaPrio(fp, nome) == 1; remove_FilaPrio(fp))
        ordem.push_back(nome);
    return ordem;
}

using Nomes = std::vector<std::string>;

// Test cases below print as their description, in test names and failures.
template <typename Caso>
auto operator<<(std::ostream &saida, const Caso &caso) -> decltype(caso.descricao, saida) {
    // The return type names caso.descricao, so the template drops out of overload resolution for
    // types without that member and leaves their own printing alone.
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
    // C leaves, having priority 3 against 2, so B must lead its queue while the other one keeps
    // its single entry.
    remove_FilaPrio(b.get());
    EXPECT_EQ(tamanho_FilaPrio(a.get()), 1);
    EXPECT_EQ(frente(a.get()), "A");
    EXPECT_EQ(frente(b.get()), "B");
}

TEST(Fila, HandleNuloERecusadoPorTodas) {
    // The three queries answer -1 for a null handle, since 0 and 1 are real answers from them; the
    // calls that act or copy out answer 0 and leave the caller's variables untouched.
    EXPECT_EQ(tamanho_FilaPrio(nullptr), -1);
    EXPECT_EQ(estaCheia_FilaPrio(nullptr), -1);
    EXPECT_EQ(estaVazia_FilaPrio(nullptr), -1);
    EXPECT_EQ(insere_FilaPrio(nullptr, "A", 1), 0);
    EXPECT_EQ(remove_FilaPrio(nullptr), 0);
    char nome[TAMANHO_NOME_FILA] = "intacto";
    EXPECT_EQ(consulta_FilaPrio(nullptr, nome), 0);
    EXPECT_STREQ(nome, "intacto");
    int prio = 77;
    EXPECT_EQ(consultaPrioridade_FilaPrio(nullptr, &prio), 0);
    EXPECT_EQ(prio, 77);
    EXPECT_EQ(listagem(nullptr), "");
    EXPECT_EQ(escreve_FilaPrio(nullptr, stdout), 0);
    // Releasing null has no result to compare: the test passes if the call simply returns.
    libera_FilaPrio(nullptr);
}

TEST(Fila, CheiaComCemRecusaACentesimaPrimeira) {
    Fila fila = nova_fila();
    // Priorities 0 to 98 make 99 entries, one short of full. Checking estaCheia before and after
    // the next insertion pins the limit at exactly 100.
    for (int i = 0; i < 99; i++) ASSERT_EQ(insere_FilaPrio(fila.get(), "n", i), 1);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 0);
    ASSERT_EQ(insere_FilaPrio(fila.get(), "topo", 1000), 1);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 100);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 0);

    // The refused entry carries priority 2000 against topo's 1000, so it would take the front if
    // it got in. The whole listing is compared as well, to catch a change lower in the array.
    const std::string antes = listagem(fila.get());
    EXPECT_EQ(insere_FilaPrio(fila.get(), "intruso", 2000), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 100);
    EXPECT_EQ(frente(fila.get()), "topo");
    EXPECT_EQ(listagem(fila.get()), antes);

    // One removal must make room again, so being full is a state that the queue can leave.
    ASSERT_EQ(remove_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaCheia_FilaPrio(fila.get()), 0);
    EXPECT_EQ(insere_FilaPrio(fila.get(), "de novo", 1), 1);
}

TEST(Fila, RemoverOUnicoDeixaVazia) {
    Fila fila = fila_com({{"So", 4}});
    EXPECT_EQ(remove_FilaPrio(fila.get()), 1);
    EXPECT_EQ(estaVazia_FilaPrio(fila.get()), 1);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
    // A removal from the empty queue is refused and the size stays 0 instead of going to -1; the
    // insertion that follows shows the queue still works after the refusal.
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
    // Null, never filled and filled then emptied are three ways to have no front. The casts give
    // the braced list a single element type, without which the loop would not compile.
    for (const FilaPrio *fp :
         {static_cast<const FilaPrio *>(nullptr), static_cast<const FilaPrio *>(nova.get()),
          static_cast<const FilaPrio *>(esvaziada.get())}) {
        char nome[TAMANHO_NOME_FILA];
        std::memset(nome, 0x5A, sizeof nome);
        EXPECT_EQ(consulta_FilaPrio(fp, nome), 0);
        // 0x5A is 90, which fits in a char whether it is signed or not, so the comparison holds on
        // either kind of platform.
        for (char c : nome) ASSERT_EQ(c, 0x5A);
    }
    Fila cheia = fila_com({{"A", 1}});
    // This queue does have a front, so the refusal here comes from the null buffer alone.
    EXPECT_EQ(consulta_FilaPrio(cheia.get(), nullptr), 0);
    EXPECT_EQ(tamanho_FilaPrio(cheia.get()), 1);
}

TEST(Fila, ConsultaNaoMudaAFila) {
    Fila fila = fila_com({{"A", 1}, {"B", 7}, {"C", 3}});
    const std::string antes = listagem(fila.get());
    EXPECT_EQ(frente(fila.get()), "B");
    // The second peek tells a read from a removal: had the first one taken B out, C with priority
    // 3 would be in front now.
    EXPECT_EQ(frente(fila.get()), "B");
    int prio = 0;
    EXPECT_EQ(consultaPrioridade_FilaPrio(fila.get(), &prio), 1);
    EXPECT_EQ(prio, 7);
    EXPECT_EQ(listagem(fila.get()), antes);
}

// The peek writes the name and its terminator, and not one byte more.
TEST(Fila, ConsultaEscreveSoAteOTerminador) {
    Fila fila = fila_com({{"Ana", 1}});
    char nome[TAMANHO_NOME_FILA];
    std::memset(nome, 0x5A, sizeof nome);
    ASSERT_EQ(consulta_FilaPrio(fila.get(), nome), 1);
    EXPECT_STREQ(nome, "Ana");
    // Ana fills indexes 0 to 2 and the terminator index 3, so the fill pattern must survive from
    // index 4 on.
    for (std::size_t i = 4; i < sizeof nome; i++) ASSERT_EQ(nome[i], 0x5A) << i;
}

TEST(Fila, PrioridadeDaFrenteSegueAsRemocoes) {
    // Both ends of int are present because a comparison made by subtraction would overflow on
    // them: INT_MIN minus INT_MAX does not fit in an int. The values also go in unsorted, so
    // insertion order cannot pass for the right answer.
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
    // With an entry in the queue, only the null pointer can be the cause of this refusal.
    EXPECT_EQ(consultaPrioridade_FilaPrio(com_um.get(), nullptr), 0);
    EXPECT_EQ(tamanho_FilaPrio(com_um.get()), 1);
}

// esperado is the result the insertion must return, and it also selects which checks follow. nome
// is a std::string so that cases can build names of a computed length.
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
    // The new entry has priority 9 against 5, so an accepted name comes to the front, where it can
    // be read back whole. A refused one must leave the listing exactly as it was.
    ASSERT_EQ(insere_FilaPrio(fila.get(), caso.nome.c_str(), 9), caso.esperado);
    if (caso.esperado == 1) {
        EXPECT_EQ(frente(fila.get()), caso.nome);
        EXPECT_EQ(tamanho_FilaPrio(fila.get()), 2);
    } else {
        EXPECT_EQ(listagem(fila.get()), antes);
    }
}

// TAMANHO_NOME_FILA counts the terminator, so the longest accepted name is one character shorter,
// and an empty name is valid. The descriptions become part of the test names, where GoogleTest
// takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fila, Nome,
                         testing::Values(CasoNome{"vazio", "", 1}, CasoNome{"um", "A", 1},
                                         CasoNome{"com_espacos", "  Ana  Maria ", 1},
                                         CasoNome{"vinte_e_nove",
                                                  std::string(TAMANHO_NOME_FILA - 1, 'x'), 1},
                                         CasoNome{"trinta", std::string(TAMANHO_NOME_FILA, 'x'), 0},
                                         CasoNome{"quarenta", std::string(40, 'x'), 0}),
                         [](const auto &info) { return std::string(info.param.descricao); });

// Every length a name may have comes back byte for byte, whichever way
// the copy is split for its length.
TEST(Fila, NomesDeCadaComprimentoVoltamIntactos) {
    for (std::size_t comprimento = 0; comprimento < TAMANHO_NOME_FILA; comprimento++) {
        std::string nome;
        // Each position gets a different character, so a copy that shifts, swaps or repeats part
        // of the name cannot compare equal, as it could with a run of one letter.
        for (std::size_t i = 0; i < comprimento; i++) nome += static_cast<char>('A' + i);
        Fila fila = fila_com({{nome, 1}});
        char lido[TAMANHO_NOME_FILA];
        std::memset(lido, 0x5A, sizeof lido);
        // The null third argument says the priority is not wanted; the removal still succeeds and
        // delivers the name.
        ASSERT_EQ(retira_FilaPrio(fila.get(), lido, nullptr), 1);
        EXPECT_EQ(lido, nome);
        // Index comprimento holds the terminator, so the check starts one past it. For the longest
        // name that is already the end of the buffer and the loop does nothing.
        for (std::size_t i = comprimento + 1; i < sizeof lido; i++) ASSERT_EQ(lido[i], 0x5A) << i;
    }
}

TEST(Fila, NomeNuloERecusado) {
    Fila fila = fila_com({{"A", 1}});
    // Priority 3 would put the new entry above A with 1, so the front check below would notice it.
    EXPECT_EQ(insere_FilaPrio(fila.get(), nullptr, 3), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 1);
    EXPECT_EQ(frente(fila.get()), "A");
}

// Thirty bytes with no terminator, in a heap block of exactly that size:
// reading one byte more is an overflow that the sanitizer build reports.
TEST(Fila, NomeSemTerminadorNaoELidoAlemDeTrintaBytes) {
    Fila fila = nova_fila();
    std::unique_ptr<char[]> nome(new char[TAMANHO_NOME_FILA]);
    std::memset(nome.get(), 'y', TAMANHO_NOME_FILA);
    EXPECT_EQ(insere_FilaPrio(fila.get(), nome.get(), 1), 0);
    EXPECT_EQ(tamanho_FilaPrio(fila.get()), 0);
}

TEST(Fila, GuardaUmaCopiaDoNome) {
    Fila fila = nova_fila();
    char nome[TAMANHO_NOME_FILA] = "Original";
    ASSERT_EQ(insere_FilaPrio(fila.get(), nome, 1), 1);
    // The caller's buffer is overwritten after the insertion. If the queue held only the pointer,
    // the front would now read Mudado.
    std::strcpy(nome, "Mudado");
    EXPECT_EQ(frente(fila.get()), "Original");
}

TEST(Listagem, FormatoExato) {
    // The temporary queue lives until the end of the full expression, so the pointer from get() is
    // valid while the listing is built.
    EXPECT_EQ(listagem(fila_com({{"Teste", -3}}).get()), "0) Prio: -3 \tNome: Teste\n");
    // The listing follows the array and is not sorted: Max stays at the root and the other two
    // keep their insertion order beneath it, so INT_MIN comes before 0. An empty name leaves
    // nothing between the space and the newline.
    EXPECT_EQ(listagem(fila_com({{"Max", INT_MAX}, {"Min", INT_MIN}, {"", 0}}).get()),
              "0) Prio: 2147483647 \tNome: Max\n"
              "1) Prio: -2147483648 \tNome: Min\n"
              "2) Prio: 0 \tNome: \n");
}

// imprime_FilaPrio writes to standard output exactly what escreve_FilaPrio
// writes to the stream it is given.
TEST(Listagem, ImprimeEscreveNaSaidaPadrao) {
    Fila fila = fila_com({{"A", 1}, {"B", 7}, {"C", 3}});
    // Capture has to start before the call and lasts until GetCapturedStdout, which also restores
    // the real output.
    testing::internal::CaptureStdout();
    imprime_FilaPrio(fila.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), listagem(fila.get()));
    // B 7 rises over A 1 and C 3 stays under B, giving B, A, C. Comparing with hand-placed lines
    // keeps the check above from passing on two outputs that are wrong in the same way.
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
    // A file that failed to open would reach the writers as null, and the cases expecting 0 would
    // then pass for the wrong reason.
    if (caso.caminho) {
        ASSERT_NE(saida, nullptr) << caso.caminho;
    }
    // Both listings: the heap array and the calling order.
    for (auto escreve : {escreve_FilaPrio, escreveEmOrdem_FilaPrio}) {
        EXPECT_EQ(escreve(fila.get(), saida), caso.esperado);
        // Writing must not consume the queue, whether it succeeded or failed; the calling-order
        // listing is the one that could be tempted to remove entries as it goes.
        EXPECT_EQ(tamanho_FilaPrio(fila.get()), caso.vazia ? 0 : 2);
        // A stream's error flag stays set until it is cleared. Without this the second writer
        // would start with the failure left by the first.
        if (saida) std::clearerr(saida);
    }
    if (saida) std::fclose(saida);
}

// An empty queue has nothing to write and still counts as written, hence 1. /dev/full is a Linux
// device whose writes fail for lack of space, and a stream opened with mode r refuses output.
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
    // The front must be the first slot of the array. front() needs a non-empty vector, so each
    // case has to leave at least one entry after its removals.
    EXPECT_EQ(frente(fila.get()), caso.array.front());
}

// For quatro_iguais, Q passes P, then R passes Q, giving R, P, Q. S starts under P in the fourth
// slot, passes it and then R, which leaves S, R, Q, P. In filhos_iguais, N fills the front after K
// leaves, L moves up from the left, and N ends in L's slot.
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

// The four equal entries start as S, R, Q, P. When S leaves, the last entry P fills the front and
// stays there, since its children are only equal; then Q does the same over R. The order out is
// therefore S, P, Q, R. With distinct priorities the order depends on them alone.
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

// The waiting-list operations, one rule a case: the array each leaves, and
// what it returned.
struct CasoRegra {
    // operacao is a std::function because each case stores a closure of its own type; it receives
    // the queue only when the test runs, after the entries are in.
    const char *descricao;
    std::vector<Entrada> entradas;
    std::function<int(FilaPrio *)> operacao;
    int resultado;
    Nomes array;  // heap-array order afterwards
};

class Regra : public testing::TestWithParam<CasoRegra> {};

TEST_P(Regra, DeixaOArrayEsperado) {
    const CasoRegra &caso = GetParam();
    Fila fila = fila_com(caso.entradas);
    EXPECT_EQ(caso.operacao(fila.get()), caso.resultado);
    EXPECT_EQ(nomes_no_array(fila.get()), caso.array);
}

auto altera(const char *nome, int prio) {
    // The capture copies the pointer and not the text, so the name must outlive the case. The
    // string literals used below do.
    return [=](FilaPrio *fp) { return alteraPrioridade_FilaPrio(fp, nome, prio); };
}
auto remove_paciente(const char *nome) {
    return [=](FilaPrio *fp) { return removePaciente_FilaPrio(fp, nome); };
}

// Z 9 over two of Ana 5; the first has children C 4 and D 1.
const std::vector<Entrada> duas_anas = {{"Z", 9}, {"Ana", 5}, {"Ana", 5}, {"C", 4}, {"D", 1}};
// A 10, B 5, C 9, D 4, E 3 and a last entry F of the given priority, under C.
std::vector<Entrada> seis(int f) {
    // F lands in the sixth slot, under C. With f at 9 it passes its equal and the array becomes A,
    // B, F, D, E, C; with 5 or 1 it stays last.
    return {{"A", 10}, {"B", 5}, {"C", 9}, {"D", 4}, {"E", 3}, {"F", f}};
}

INSTANTIATE_TEST_SUITE_P(
    Fila, Regra,
    testing::Values(
        // Of the two Ana, the one of priority 7 is designated, wherever it is.
        CasoRegra{"nome_pela_maior_prioridade",
                  {{"X", 9}, {"Ana", 3}, {"Ana", 7}},
                  remove_paciente("Ana"),
                  1,
                  {"X", "Ana"}},
        // Equal priorities: the lower position, the one with children, sinks.
        CasoRegra{"nome_pela_menor_posicao",
                  duas_anas,
                  altera("Ana", 0),
                  1,
                  {"Z", "C", "Ana", "Ana", "D"}},
        CasoRegra{"nome_ausente", duas_anas, altera("Bia", 0), 0, {"Z", "Ana", "Ana", "C", "D"}},
        CasoRegra{"nome_so_igual_byte_a_byte",
                  duas_anas,
                  remove_paciente("ana"),
                  0,
                  {"Z", "Ana", "Ana", "C", "D"}},
        // An entry given its own priority stays, though its parent is equal.
        CasoRegra{"mudanca_igual_fica", {{"X", 5}, {"Y", 5}}, altera("X", 5), 1, {"Y", "X"}},
        CasoRegra{"subida_passa_o_pai_igual",
                  {{"P", 8}, {"Q", 3}, {"R", 5}},
                  altera("Q", 8),
                  1,
                  {"Q", "P", "R"}},
        CasoRegra{"descida_vai_a_esquerda_entre_iguais",
                  {{"K", 9}, {"L", 7}, {"M", 7}},
                  altera("K", 1),
                  1,
                  {"L", "K", "M"}},
        CasoRegra{"descida_fica_sobre_o_filho_igual",
                  {{"K", 9}, {"L", 7}, {"M", 3}},
                  altera("K", 7),
                  1,
                  {"K", "L", "M"}},
        // F 5 fills D's place and rises past B, of equal priority.
        CasoRegra{"preenchimento_sobe_passando_o_pai_igual",
                  seis(5),
                  remove_paciente("D"),
                  1,
                  {"A", "F", "C", "B", "E"}},
        // F 1 fills B's place and sinks below D.
        CasoRegra{"preenchimento_desce",
                  {{"A", 10}, {"B", 8}, {"C", 9}, {"D", 7}, {"E", 6}, {"F", 1}},
                  remove_paciente("B"),
                  1,
                  {"A", "D", "C", "F", "E"}},
        // C 0 sinks from below the front to below A, a lone child at the
        // end of the array.
        CasoRegra{"desce_abaixo_do_filho_sozinho",
                  {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 9}},
                  altera("C", 0),
                  1,
                  {"D", "A", "B", "C"}},
        CasoRegra{"remove_o_ultimo", seis(5), remove_paciente("F"), 1, {"A", "B", "C", "D", "E"}},
        // F 9 rose above C 9 on insertion; C, the last, fills the front and
        // stays above F, its equal child, as in a plain removal.
        CasoRegra{"remove_a_frente", seis(9), remove_paciente("A"), 1, {"C", "B", "F", "D", "E"}}),
    [](const auto &info) { return std::string(info.param.descricao); });

// On the front, taking a patient out by name is the plain removal.
TEST(Fila, RemoverAFrentePeloNomeEORemove) {
    for (const std::vector<Entrada> &entradas :
         {seis(9), seis(1), duas_anas,
          std::vector<Entrada>{{"P", 3}, {"Q", 3}, {"R", 3}, {"S", 3}}}) {
        Fila por_nome = fila_com(entradas), pela_frente = fila_com(entradas);
        // In each of these queues the front's name occurs once, so looking it up can only
        // designate the front. The string returned by frente lives until the call ends, which
        // keeps its c_str() valid.
        ASSERT_EQ(removePaciente_FilaPrio(por_nome.get(), frente(por_nome.get()).c_str()), 1);
        ASSERT_EQ(remove_FilaPrio(pela_frente.get()), 1);
        EXPECT_EQ(listagem(por_nome.get()), listagem(pela_frente.get()));
    }
}

TEST(Fila, RetiraEntregaAFrenteERemoveComoORemove) {
    // The twin gets the same insertions and then plain removals, so comparing listings checks the
    // whole array that retira leaves, with C and F tied at 9 among the entries.
    Fila fila = fila_com(seis(9)), gemea = fila_com(seis(9));
    char nome[TAMANHO_NOME_FILA];
    std::memset(nome, 0x5A, sizeof nome);
    int prio = 0;
    ASSERT_EQ(retira_FilaPrio(fila.get(), nome, &prio), 1);
    EXPECT_STREQ(nome, "A");
    EXPECT_EQ(prio, 10);
    for (std::size_t i = 2; i < sizeof nome; i++) ASSERT_EQ(nome[i], 0x5A) << i;
    remove_FilaPrio(gemea.get());
    EXPECT_EQ(listagem(fila.get()), listagem(gemea.get()));
    // With both outputs null the entry still leaves, so this is a removal and not a refusal.
    ASSERT_EQ(retira_FilaPrio(fila.get(), nullptr, nullptr), 1);
    remove_FilaPrio(gemea.get());
    EXPECT_EQ(listagem(fila.get()), listagem(gemea.get()));
}

TEST(Fila, ConsultaPosicaoPercorreOArray) {
    Fila fila = fila_com(seis(9));
    std::string visto;
    char nome[TAMANHO_NOME_FILA];
    int prio;
    // The loop has no size of its own: the refusal at position 6 ends it. Stopping too early would
    // leave visto shorter than the listing and fail the comparison below.
    for (int k = 0; consultaPosicao_FilaPrio(fila.get(), k, nome, &prio) == 1; k++)
        visto += linha_listagem(k, prio, nome);
    EXPECT_EQ(visto, listagem(fila.get()));
    // Null outputs are accepted for a valid position, so the zeros below come from the positions.
    // The six entries occupy 0 to 5; 6 is the first one free and 100 is past even a full queue.
    EXPECT_EQ(consultaPosicao_FilaPrio(fila.get(), 5, nullptr, nullptr), 1);
    for (int fora : {-1, 6, 100, INT_MAX, INT_MIN})
        EXPECT_EQ(consultaPosicao_FilaPrio(fila.get(), fora, nullptr, nullptr), 0) << fora;
}

// Refused calls return 0, change nothing and write no output.
TEST(Fila, OperacoesPorNomeRecusam) {
    Fila fila = fila_com(duas_anas);
    const std::string antes = listagem(fila.get());
    std::unique_ptr<char[]> sem_terminador(new char[TAMANHO_NOME_FILA]);
    std::memset(sem_terminador.get(), 'A', TAMANHO_NOME_FILA);
    // This name is properly terminated but has 30 characters, one more than a stored name can
    // hold, while the block above has no terminator at all.
    const std::string longo(TAMANHO_NOME_FILA, 'A');
    for (const char *nome :
         {static_cast<const char *>(nullptr), static_cast<const char *>(sem_terminador.get()),
          longo.c_str(), "Bia"}) {
        int prio = 0x5A5A5A5A;
        EXPECT_EQ(consultaPaciente_FilaPrio(fila.get(), nome, &prio), 0);
        EXPECT_EQ(prio, 0x5A5A5A5A);
        // Priority 100 is above Z's 9, so a change applied by mistake would reorder the listing
        // compared below.
        EXPECT_EQ(alteraPrioridade_FilaPrio(fila.get(), nome, 100), 0);
        EXPECT_EQ(removePaciente_FilaPrio(fila.get(), nome), 0);
        EXPECT_EQ(listagem(fila.get()), antes);
    }
    int prio = 0;
    // The same calls with names that do exist succeed, which shows that the refusals came from the
    // names. A null output is accepted when only presence matters.
    EXPECT_EQ(consultaPaciente_FilaPrio(fila.get(), "Ana", &prio), 1);
    EXPECT_EQ(prio, 5);
    EXPECT_EQ(consultaPaciente_FilaPrio(fila.get(), "Z", nullptr), 1);
}

TEST(Fila, NovasOperacoesRecusamHandleNuloEFilaVazia) {
    Fila vazia = nova_fila();
    // Null and empty share one loop because these calls must answer both in the same way: 0, with
    // the buffer and the int untouched.
    for (FilaPrio *fp : {static_cast<FilaPrio *>(nullptr), vazia.get()}) {
        char nome[TAMANHO_NOME_FILA];
        std::memset(nome, 0x5A, sizeof nome);
        int prio = 0x5A5A5A5A;
        EXPECT_EQ(retira_FilaPrio(fp, nome, &prio), 0);
        EXPECT_EQ(consultaPaciente_FilaPrio(fp, "A", &prio), 0);
        EXPECT_EQ(alteraPrioridade_FilaPrio(fp, "A", 1), 0);
        EXPECT_EQ(removePaciente_FilaPrio(fp, "A"), 0);
        EXPECT_EQ(consultaPosicao_FilaPrio(fp, 0, nome, &prio), 0);
        for (char c : nome) ASSERT_EQ(c, 0x5A);
        EXPECT_EQ(prio, 0x5A5A5A5A);
    }
    EXPECT_EQ(escreveEmOrdem_FilaPrio(nullptr, stdout), 0);
    EXPECT_EQ(listagem_em_ordem(vazia.get()), "");
}

TEST(Listagem, EmOrdemNumeraPeloPostoEDeixaAFila) {
    Fila fila = fila_com({{"P", 3}, {"Q", 3}, {"R", 3}, {"S", 3}});
    const std::string antes = listagem(fila.get());
    // Four equal entries make the two listings differ: the array is S, R, Q, P but the calling
    // order is S, P, Q, R. The number on each line is the place in that order, not the array slot.
    EXPECT_EQ(listagem_em_ordem(fila.get()), linha_listagem(0, 3, "S") + linha_listagem(1, 3, "P") +
                                                 linha_listagem(2, 3, "Q") +
                                                 linha_listagem(3, 3, "R"));
    EXPECT_EQ(listagem(fila.get()), antes);
    // Emptying the queue for real confirms that the order announced is the one in which the
    // entries leave.
    EXPECT_EQ(esvazia(fila.get()), (Nomes{"S", "P", "Q", "R"}));
}

// Long random programs against the plain swap-per-level queue: every
// operation, checked after every call for its result and outputs, and for
// the array itself, ties included.
struct CasoAleatorio {
    const char *descricao;
    int niveis;     // priorities drawn from niveis values around 0
    bool extremos;  // or from the values at and next to INT_MIN, 0 and INT_MAX
};

class MesmoArrayQueOModelo : public testing::TestWithParam<CasoAleatorio> {};

TEST_P(MesmoArrayQueOModelo, EmProgramasAleatorios) {
    const CasoAleatorio &caso = GetParam();
    // The seed comes from the case alone, so a failure repeats on every run. Adding extremos
    // separates the two cases with niveis 1: their seeds are 7919 and 7920.
    std::mt19937 gerador(static_cast<unsigned>(caso.niveis) * 7919u + caso.extremos);
    Sorteio fonte{gerador};
    const std::vector<int> extremos = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    auto sorteia_prio = [&] {
        if (caso.extremos) return extremos[gerador() % extremos.size()];
        // The remainder becomes an int before the subtraction, since unsigned arithmetic would
        // wrap instead of going below zero. With niveis 4 the draw of 0 to 3 becomes -2 to 1; with
        // niveis 1 it is 0 each time, so every entry ties.
        return static_cast<int>(gerador() % static_cast<unsigned>(caso.niveis)) - caso.niveis / 2;
    };
    Fila fila = nova_fila();
    FilaModelo modelo;
    bool encheu = false;
    int por_nome = 0;  // changes by name that found their patient
    for (int passo = 0; passo < 6000; passo++) {
        operacoes::Operacao op = operacoes::sorteia(fonte, sorteia_prio);
        // Runs of insertions now and then fill the queue to its capacity.
        if (passo % 1500 < 300) {
            // This covers steps 0 to 299 and again from 1500, 3000 and 4500. Each run is longer
            // than the hundred entries the queue holds, so it also tries insertions into a full
            // one. The drawn name is kept.
            op.tipo = operacoes::Tipo::insere;
            op.prio = sorteia_prio();
        }
        operacoes::Efeito efeito;
        // An empty text means queue and model agreed. ASSERT stops at the first difference,
        // because once the two have diverged the later steps would only repeat the failure.
        ASSERT_EQ(operacoes::aplica(fila.get(), &modelo, op, &efeito), "")
            << "passo " << passo << ", operation " << static_cast<int>(op.tipo) << " on '"
            << op.nome << "'";
        encheu = encheu || modelo.tamanho() == CAPACIDADE_FILA;
        // saiu counts only for a removal by name, so entries leaving through other operations do
        // not inflate the total; each step adds at most one.
        por_nome += efeito.alterou || (op.tipo == operacoes::Tipo::remove_paciente && efeito.saiu);
    }
    // These two checks guard the test itself: a program that never filled the queue, or whose
    // names rarely matched, would pass without exercising those paths.
    EXPECT_TRUE(encheu) << "the programs never filled the queue";
    EXPECT_GT(por_nome, 100) << "too few changes by name found their patient";
}

// Few levels make ties frequent, which is where the array order is hardest to reproduce, and a
// thousand make them rare. In extremos the 1 serves only the seed, since priorities then come from
// the fixed list.
INSTANTIATE_TEST_SUITE_P(Fila, MesmoArrayQueOModelo,
                         testing::Values(CasoAleatorio{"um_nivel", 1, false},
                                         CasoAleatorio{"dois_niveis", 2, false},
                                         CasoAleatorio{"quatro_niveis", 4, false},
                                         CasoAleatorio{"mil_niveis", 1000, false},
                                         CasoAleatorio{"extremos", 1, true}),
                         [](const auto &info) { return std::string(info.param.descricao); });

}  // namespace

// SPDX-License-Identifier: MIT
// Reads its input as a program of operations over three queues, made
// through the public interface only, and after every operation checks the
// queue it touched against the rules below and against the plain
// swap-per-level queue of the tests.
//
// Listings are read through escreve_FilaPrio into a stream in memory.
//
// Each queue has a twin fed the same changes; at the end the twin is
// drained with retira_FilaPrio, and what leaves must be the calling order
// that escreveEmOrdem_FilaPrio lists.
//
// Input: a sequence of operations, each a byte that chooses the queue (its
// low two bits: 0 to 2; 3 means the null handle) and now and then calls
// with NULL arguments instead, followed by the operation as
// test_support/operacoes.h reads it, the same as the unit tests' random
// programs. A priority is read as a mode byte and, for raw priorities,
// four priority bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "entrada.h"
#include "listagem.h"
#include "modelo.h"
#include "operacoes.h"

namespace {

// One queue under test, with what is known of it from outside.
struct Acompanhada {
    FilaPrio *fp = nullptr;
    FilaPrio *gemea = nullptr;  // fed every change that fp gets
    FilaModelo modelo, modelo_da_gemea;
    std::map<std::string, int> dentro;  // names inserted and not yet removed
    bool drenando = false;              // only removals since the last check
    int ultima_frente = 0;              // priority at the front then
};

// A priority by its mode byte: raw (four more bytes), an extreme, or one of
// four small values, so that ties are common.
std::int32_t prioridade(Entrada &entrada, std::uint8_t modo) {
    switch (modo % 5) {
        case 0:
            return entrada.inteiro();
        case 1:
            return INT32_MIN;
        case 2:
            return INT32_MAX;
        default:
            return static_cast<std::int32_t>(modo % 4);
    }
}

std::string frente_pela_listagem(const std::vector<LinhaListagem> &linhas) {
    return linhas.empty() ? std::string() : linhas.front().nome;
}

// Everything that can be seen of a queue from outside must agree.
// The calling order is checked when asked for: the arrays being equal
// after every call already settle it, and working it out costs a drain.
void confere(Acompanhada &q, bool com_ordem = false) {
    const std::string texto = listagem(q.fp);
    const auto linhas = le_listagem(texto);
    CONFERE(linhas.has_value());
    const int tamanho = tamanho_FilaPrio(q.fp);
    CONFERE(tamanho >= 0 && tamanho <= 100);
    CONFERE(static_cast<int>(linhas->size()) == tamanho);
    CONFERE(estaVazia_FilaPrio(q.fp) == (tamanho == 0));
    CONFERE(estaCheia_FilaPrio(q.fp) == (tamanho == 100));

    std::map<std::string, int> listados;
    for (std::size_t k = 0; k < linhas->size(); k++) {
        CONFERE((*linhas)[k].posicao == static_cast<int>(k));
        if (k > 0) CONFERE((*linhas)[(k - 1) / 2].prio >= (*linhas)[k].prio);
        listados[(*linhas)[k].nome]++;
    }
    CONFERE(listados == q.dentro);
    CONFERE(texto == q.modelo.listagem());
    CONFERE(listagem(q.gemea) == texto);
    if (com_ordem) CONFERE(listagem_em_ordem(q.fp) == q.modelo.listagem_em_ordem());

    int prio = 0x5A5A5A5A;
    CONFERE(consultaPrioridade_FilaPrio(q.fp, &prio) == (tamanho > 0));
    if (tamanho == 0) CONFERE(prio == 0x5A5A5A5A);
    if (tamanho > 0) {
        CONFERE(prio == linhas->front().prio);
        char nome[TAMANHO_NOME_FILA];
        CONFERE(consulta_FilaPrio(q.fp, nome) == 1);
        CONFERE(nome == frente_pela_listagem(*linhas));
        if (q.drenando) CONFERE(linhas->front().prio <= q.ultima_frente);
        q.ultima_frente = linhas->front().prio;
    }
}

// Calls with NULL where a name, an output or a stream is wanted: refused.
void argumentos_nulos(Acompanhada &q) {
    CONFERE(insere_FilaPrio(q.fp, nullptr, 1) == 0);
    CONFERE(consultaPrioridade_FilaPrio(q.fp, nullptr) == 0);
    CONFERE(escreve_FilaPrio(q.fp, nullptr) == 0);
    CONFERE(escreveEmOrdem_FilaPrio(q.fp, nullptr) == 0);
}

void sem_falha(const std::string &falha) {
    if (falha.empty()) return;
    std::fprintf(stderr, "falhou: %s\n", falha.c_str());
    std::abort();
}

// One operation on q (null: on the null handle) and its twin, and the books
// kept of q brought up to date.
void executa(const operacoes::Operacao &op, Acompanhada *q) {
    operacoes::Efeito efeito;
    sem_falha(operacoes::aplica(q ? q->fp : nullptr, q ? &q->modelo : nullptr, op, &efeito));
    if (q == nullptr) return;
    sem_falha(operacoes::aplica(q->gemea, &q->modelo_da_gemea, op));
    if (efeito.entrou) {
        q->dentro[*efeito.entrou]++;
        q->drenando = false;
    }
    if (efeito.saiu) {
        auto achado = q->dentro.find(*efeito.saiu);
        CONFERE(achado != q->dentro.end());
        if (--achado->second == 0) q->dentro.erase(achado);
    }
    // An entry taken out by name, whichever it is, cannot raise the front:
    // that leaves drenando as it was.
    if (efeito.pela_frente) q->drenando = true;
    if (efeito.alterou) q->drenando = false;
}

// The twin, drained, gives exactly the calling order that fp lists.
void drena_a_gemea(Acompanhada &q) {
    std::string drenada;
    char nome[TAMANHO_NOME_FILA];
    int prio;
    for (int posto = 0; retira_FilaPrio(q.gemea, nome, &prio) == 1; posto++)
        drenada += linha_listagem(posto, prio, nome);
    CONFERE(listagem_em_ordem(q.fp) == drenada);
}

void handle_nulo() {
    int prio = 0x5A5A5A5A;
    CONFERE(consultaPrioridade_FilaPrio(nullptr, &prio) == 0 && prio == 0x5A5A5A5A);
    CONFERE(escreve_FilaPrio(nullptr, stdout) == 0);
    CONFERE(tamanho_FilaPrio(nullptr) == -1);
    CONFERE(estaCheia_FilaPrio(nullptr) == -1);
    CONFERE(estaVazia_FilaPrio(nullptr) == -1);
    CONFERE(listagem(nullptr).empty());
    CONFERE(escreveEmOrdem_FilaPrio(nullptr, stdout) == 0);
    libera_FilaPrio(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    Entrada entrada(dados, tamanho);
    Acompanhada filas[3];
    for (Acompanhada &q : filas) {
        q.fp = cria_FilaPrio();
        q.gemea = cria_FilaPrio();
        CONFERE(q.fp != nullptr && q.gemea != nullptr);
    }
    auto prioridade_lida = [&entrada] { return prioridade(entrada, entrada.byte()); };
    while (!entrada.vazia()) {
        const std::uint8_t escolha = entrada.byte();
        const int qual = escolha & 3;
        Acompanhada *q = qual < 3 ? &filas[qual] : nullptr;
        const int extra = (escolha >> 2) % 16;
        if (extra == 15) {
            handle_nulo();
        } else if (extra == 14) {
            if (q != nullptr) argumentos_nulos(*q);
        } else {
            executa(operacoes::sorteia(entrada, prioridade_lida), q);
        }
        if (q != nullptr) confere(*q, extra == 13);
    }
    for (Acompanhada &q : filas) confere(q, true);
    for (Acompanhada &q : filas) {
        drena_a_gemea(q);
        libera_FilaPrio(q.fp);
        libera_FilaPrio(q.gemea);
    }
    return 0;
}

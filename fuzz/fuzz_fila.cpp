// SPDX-License-Identifier: MIT
// Reads its input as a program of operations over three queues, made
// through the public interface only, and after every operation checks the
// queue it touched against the rules below and against the plain
// swap-per-level queue of the tests.
//
// Listings are read through escreve_FilaPrio into a stream in memory.
//
// Input: a sequence of operations, each an opcode byte followed by its
// arguments. The low bits of the opcode choose the operation, the next two
// the queue (0 to 2; 3 means the null handle). Insertions read a length
// byte (name of 0 to 40 bytes, '\n' read as ' '), a priority mode byte and,
// for raw priorities, four priority bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "listagem.h"
#include "modelo.h"

namespace {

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

private:
    const std::uint8_t *dados_;
    std::size_t resta_;
};

// One queue under test, with what is known of it from outside.
struct Acompanhada {
    FilaPrio *fp = nullptr;
    FilaModelo modelo;
    std::map<std::string, int> dentro;  // names inserted and not yet removed
    bool drenando = false;              // only removals since the last check
    int ultima_frente = 0;              // priority at the front then
};

constexpr char sentinela = 0x5A;

std::string frente_pela_listagem(const std::vector<LinhaListagem> &linhas) {
    return linhas.empty() ? std::string() : linhas.front().nome;
}

// Everything that can be seen of a queue from outside must agree.
void confere(Acompanhada &q) {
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

    int prio = 0x5A5A5A5A;
    CONFERE(consultaPrioridade_FilaPrio(q.fp, &prio) == (tamanho > 0));
    if (tamanho == 0) CONFERE(prio == 0x5A5A5A5A);
    if (tamanho > 0) {
        CONFERE(prio == linhas->front().prio);
        char nome[30];
        CONFERE(consulta_FilaPrio(q.fp, nome) == 1);
        CONFERE(nome == frente_pela_listagem(*linhas));
        if (q.drenando) CONFERE(linhas->front().prio <= q.ultima_frente);
        q.ultima_frente = linhas->front().prio;
    }
}

void insere(Entrada &entrada, Acompanhada *q) {
    const std::size_t comprimento = entrada.byte() % 41;
    const std::uint8_t modo = entrada.byte();
    std::int32_t prio;
    switch (modo % 5) {
        case 0:
            prio = entrada.inteiro();
            break;
        case 1:
            prio = INT32_MIN;
            break;
        case 2:
            prio = INT32_MAX;
            break;
        default:
            prio = static_cast<std::int32_t>(modo % 4);
            break;
    }
    // The name in a block of its own size: with the terminator, or, for 30
    // bytes and more, sometimes without one, which must be refused unread.
    const bool sem_terminador = comprimento >= 30 && (modo & 0x80) != 0;
    std::unique_ptr<char[]> nome(new char[comprimento + 1]);
    for (std::size_t i = 0; i < comprimento; i++) {
        const char c = static_cast<char>(entrada.byte());
        nome[i] = c == '\n' ? ' ' : c;
    }
    nome[comprimento] = sem_terminador ? 'x' : '\0';
    const std::size_t efetivo = strnlen(nome.get(), 30);

    FilaPrio *fp = q ? q->fp : nullptr;
    const int resultado = insere_FilaPrio(fp, nome.get(), prio);
    if (q == nullptr) {
        CONFERE(resultado == 0);
        return;
    }
    const bool cabe = q->modelo.tamanho() < 100 && efetivo < 30;
    CONFERE(resultado == (cabe ? 1 : 0));
    if (cabe) {
        const std::string aceito(nome.get(), efetivo);
        CONFERE(q->modelo.insere(aceito, prio));
        q->dentro[aceito]++;
        q->drenando = false;
    }
}

void remove(Acompanhada *q) {
    if (q == nullptr) {
        CONFERE(remove_FilaPrio(nullptr) == 0);
        return;
    }
    char nome[30];
    const bool havia = consulta_FilaPrio(q->fp, nome) == 1;
    CONFERE(remove_FilaPrio(q->fp) == (havia ? 1 : 0));
    CONFERE(q->modelo.remove() == havia);
    if (havia) {
        auto saiu = q->dentro.find(nome);
        CONFERE(saiu != q->dentro.end());
        if (--saiu->second == 0) q->dentro.erase(saiu);
        q->drenando = true;
    }
}

// A refused peek writes nothing into the caller's buffer.
void consulta(Acompanhada *q, bool buffer_nulo) {
    char nome[30];
    std::memset(nome, sentinela, sizeof nome);
    FilaPrio *fp = q ? q->fp : nullptr;
    const int resultado = consulta_FilaPrio(fp, buffer_nulo ? nullptr : nome);
    const std::string *frente = q ? q->modelo.frente() : nullptr;
    if (buffer_nulo || frente == nullptr) {
        CONFERE(resultado == 0);
        for (char c : nome) CONFERE(c == sentinela);
    } else {
        CONFERE(resultado == 1);
        CONFERE(nome == *frente);
    }
}

void handle_nulo() {
    int prio = 0x5A5A5A5A;
    CONFERE(consultaPrioridade_FilaPrio(nullptr, &prio) == 0 && prio == 0x5A5A5A5A);
    CONFERE(escreve_FilaPrio(nullptr, stdout) == 0);
    CONFERE(tamanho_FilaPrio(nullptr) == -1);
    CONFERE(estaCheia_FilaPrio(nullptr) == -1);
    CONFERE(estaVazia_FilaPrio(nullptr) == -1);
    CONFERE(listagem(nullptr).empty());
    libera_FilaPrio(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    Entrada entrada(dados, tamanho);
    Acompanhada filas[3];
    for (Acompanhada &q : filas) {
        q.fp = cria_FilaPrio();
        CONFERE(q.fp != nullptr);
    }
    while (!entrada.vazia()) {
        const std::uint8_t opcode = entrada.byte();
        const int qual = (opcode >> 4) & 3;
        Acompanhada *q = qual < 3 ? &filas[qual] : nullptr;
        switch (opcode & 0x0F) {
            case 0:
            case 1:
            case 2:
            case 3:
                insere(entrada, q);
                break;
            case 4:
            case 5:
            case 6:
                remove(q);
                break;
            case 7:
                consulta(q, false);
                break;
            case 8:
                consulta(q, true);
                break;
            case 9:
                handle_nulo();
                break;
            case 10:
                if (q != nullptr) {
                    CONFERE(insere_FilaPrio(q->fp, nullptr, 1) == 0);
                    CONFERE(consultaPrioridade_FilaPrio(q->fp, nullptr) == 0);
                    CONFERE(escreve_FilaPrio(q->fp, nullptr) == 0);
                }
                break;
            default:
                break;  // listing and queries only: the check below
        }
        if (q != nullptr) confere(*q);
    }
    for (Acompanhada &q : filas) confere(q);
    for (Acompanhada &q : filas) libera_FilaPrio(q.fp);
    return 0;
}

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
// Input: a sequence of operations, each an opcode byte followed by its
// arguments. The low bits of the opcode choose the operation, the next two
// the queue (0 to 2; 3 means the null handle). Insertions read a length
// byte (with its top bit set, one of a few short names, so that names
// repeat; otherwise a name of 0 to 40 bytes, '\n' read as ' '), a priority
// mode byte and, for raw priorities, four priority bytes. The operations by
// name read a name byte, the same short names or one too long, and
// alteraPrioridade_FilaPrio a priority as insertions do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "entrada.h"
#include "listagem.h"
#include "modelo.h"

namespace {

// One queue under test, with what is known of it from outside.
struct Acompanhada {
    FilaPrio *fp = nullptr;
    FilaPrio *gemea = nullptr;  // fed every change that fp gets
    FilaModelo modelo;
    std::map<std::string, int> dentro;  // names inserted and not yet removed
    bool drenando = false;              // only removals since the last check
    int ultima_frente = 0;              // priority at the front then
};

constexpr char sentinela = 0x5A;
constexpr int prio_sentinela = 0x5A5A5A5A;

const char *const nomes_curtos[] = {"Ana", "Bia", "Caio", "", "Ana Maria"};

std::string nome_curto(std::uint8_t byte) {
    if (byte % 8 == 7) return std::string(30, 'N');  // refused, never found
    return nomes_curtos[byte % 8 % 5];
}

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
        char nome[30];
        CONFERE(consulta_FilaPrio(q.fp, nome) == 1);
        CONFERE(nome == frente_pela_listagem(*linhas));
        if (q.drenando) CONFERE(linhas->front().prio <= q.ultima_frente);
        q.ultima_frente = linhas->front().prio;
    }
}

void insere(Entrada &entrada, Acompanhada *q) {
    const std::uint8_t byte = entrada.byte();
    const std::string curto = nome_curto(byte);
    const std::size_t comprimento = byte & 0x80 ? curto.size() : byte % 41;
    const std::uint8_t modo = entrada.byte();
    const std::int32_t prio = prioridade(entrada, modo);
    // The name in a block of its own size: with the terminator, or, for 30
    // bytes and more, sometimes without one, which must be refused unread.
    const bool sem_terminador = comprimento >= 30 && (modo & 0x80) != 0;
    std::unique_ptr<char[]> nome(new char[comprimento + 1]);
    for (std::size_t i = 0; i < comprimento; i++) {
        const char c = byte & 0x80 ? curto[i] : static_cast<char>(entrada.byte());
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
    CONFERE(insere_FilaPrio(q->gemea, nome.get(), prio) == resultado);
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
    CONFERE(remove_FilaPrio(q->gemea) == (havia ? 1 : 0));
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

void saiu(Acompanhada &q, const std::string &nome) {
    auto achado = q.dentro.find(nome);
    CONFERE(achado != q.dentro.end());
    if (--achado->second == 0) q.dentro.erase(achado);
}

// Outputs chosen by two bits: each may be NULL, and is then not written.
void retira(Acompanhada *q, std::uint8_t saidas) {
    char nome[30];
    std::memset(nome, sentinela, sizeof nome);
    int prio = prio_sentinela;
    char *pnome = saidas & 1 ? nome : nullptr;
    int *pprio = saidas & 2 ? &prio : nullptr;
    if (q == nullptr) {
        CONFERE(retira_FilaPrio(nullptr, pnome, pprio) == 0);
        for (char c : nome) CONFERE(c == sentinela);
        CONFERE(prio == prio_sentinela);
        return;
    }
    const std::optional<FilaModelo::Entrada> esperada = q->modelo.retira();
    CONFERE(retira_FilaPrio(q->fp, pnome, pprio) == esperada.has_value());
    CONFERE(retira_FilaPrio(q->gemea, nullptr, nullptr) == esperada.has_value());
    if (esperada && pnome) {
        CONFERE(nome == esperada->nome);
        // The name and its terminator, and not one byte more.
        for (std::size_t i = esperada->nome.size() + 1; i < sizeof nome; i++)
            CONFERE(nome[i] == sentinela);
    } else {
        for (char c : nome) CONFERE(c == sentinela);
    }
    CONFERE(prio == (esperada && pprio ? esperada->prio : prio_sentinela));
    if (esperada) {
        saiu(*q, esperada->nome);
        q->drenando = true;
    }
}

void por_nome(Entrada &entrada, Acompanhada *q, int operacao) {
    const std::string nome = nome_curto(entrada.byte());
    FilaPrio *fp = q ? q->fp : nullptr;
    int prio = prio_sentinela;
    switch (operacao) {
        case 0: {
            const std::optional<int> esperada = q ? q->modelo.prioridade_de(nome) : std::nullopt;
            const bool sem_saida = entrada.byte() & 1;
            CONFERE(consultaPaciente_FilaPrio(fp, nome.c_str(), sem_saida ? nullptr : &prio) ==
                    esperada.has_value());
            CONFERE(prio == (esperada && !sem_saida ? *esperada : prio_sentinela));
            break;
        }
        case 1: {
            const std::int32_t nova = prioridade(entrada, entrada.byte());
            const bool achou = q && q->modelo.altera(nome, nova);
            CONFERE(alteraPrioridade_FilaPrio(fp, nome.c_str(), nova) == achou);
            if (q) CONFERE(alteraPrioridade_FilaPrio(q->gemea, nome.c_str(), nova) == achou);
            if (achou) q->drenando = false;
            break;
        }
        default: {
            const bool achou = q && q->modelo.remove_paciente(nome);
            CONFERE(removePaciente_FilaPrio(fp, nome.c_str()) == achou);
            if (q) CONFERE(removePaciente_FilaPrio(q->gemea, nome.c_str()) == achou);
            // Whichever entry leaves, the front cannot rise.
            if (achou) saiu(*q, nome);
            break;
        }
    }
}

// Any position, most of them held: the entry is the listing's line there.
void posicao(Entrada &entrada, Acompanhada *q) {
    const int k = static_cast<int>(entrada.byte()) - 20;
    char nome[30];
    std::memset(nome, sentinela, sizeof nome);
    int prio = prio_sentinela;
    const FilaModelo::Entrada *e = q ? q->modelo.na_posicao(k) : nullptr;
    CONFERE(consultaPosicao_FilaPrio(q ? q->fp : nullptr, k, nome, &prio) == (e != nullptr));
    if (e) {
        CONFERE(nome == e->nome && prio == e->prio);
    } else {
        for (char c : nome) CONFERE(c == sentinela);
        CONFERE(prio == prio_sentinela);
    }
}

// The twin, drained, gives exactly the calling order that fp lists.
void drena_a_gemea(Acompanhada &q) {
    std::string drenada;
    char nome[30];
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
                    CONFERE(escreveEmOrdem_FilaPrio(q->fp, nullptr) == 0);
                }
                break;
            case 11:
                retira(q, entrada.byte());
                break;
            case 12:
            case 13:
            case 14:
                por_nome(entrada, q, (opcode & 0x0F) - 12);
                break;
            default:
                posicao(entrada, q);
                break;
        }
        if (q != nullptr) confere(*q, (opcode & 0x0F) == 15);
    }
    for (Acompanhada &q : filas) confere(q, true);
    for (Acompanhada &q : filas) {
        drena_a_gemea(q);
        libera_FilaPrio(q.fp);
        libera_FilaPrio(q.gemea);
    }
    return 0;
}

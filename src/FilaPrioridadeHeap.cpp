#include "FilaPrioridadeHeap.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

// Heap rule, for every k in [1, qtd):
//
//     dados[(k - 1) / 2].prio >= dados[k].prio
//
// so dados[0] is the front. Slots from qtd up are free and never read.
// Ties are settled by the two moves alone: an entry rises past a parent of
// equal priority, and sinks only below a strictly larger child, the left
// one when both children are equal. Callers depend on the order this gives.

static_assert(sizeof(int) == 4 && INT_MAX == 2147483647, "priorities are signed 32-bit");

namespace {
constexpr int CAPACIDADE_FILA = 100;
}  // namespace

// Spelled exactly as the driver's own record of the same name.
struct paciente {
    char nome[30];
    int prio;
};

struct fila_prioridade {
    int qtd;
    paciente dados[CAPACIDADE_FILA];
};

// Both moves hold the moving entry in temp and shift the others over the
// hole, writing temp once where it stops: one copy per level instead of the
// three of a swap, and the same array as swapping level by level.

// Moves dados[filho] up while its parent's priority is <= its own.
static void promoverElemento(FilaPrio *fp, int filho) {
    const paciente temp = fp->dados[filho];
    while (filho > 0) {
        const int pai = (filho - 1) / 2;
        if (fp->dados[pai].prio > temp.prio) break;
        fp->dados[filho] = fp->dados[pai];
        filho = pai;
    }
    fp->dados[filho] = temp;
}

// Moves dados[pai] down while its larger child's priority is > its own.
static void rebaixarElemento(FilaPrio *fp, int pai) {
    const paciente temp = fp->dados[pai];
    int filho = 2 * pai + 1;
    while (filho < fp->qtd) {
        if (filho + 1 < fp->qtd && fp->dados[filho].prio < fp->dados[filho + 1].prio) filho++;
        if (temp.prio >= fp->dados[filho].prio) break;
        fp->dados[pai] = fp->dados[filho];
        pai = filho;
        filho = 2 * pai + 1;
    }
    fp->dados[pai] = temp;
}

FilaPrio *cria_FilaPrio(void) {
    // The entries stay uninitialised: only dados[0, qtd) is ever read.
    FilaPrio *fp = new (std::nothrow) fila_prioridade;
    if (fp != nullptr) fp->qtd = 0;
    return fp;
}

void libera_FilaPrio(FilaPrio *fp) { delete fp; }

int insere_FilaPrio(FilaPrio *fp, const char *nome, int prioridade) {
    if (fp == nullptr || nome == nullptr || fp->qtd == CAPACIDADE_FILA) return 0;
    paciente &novo = fp->dados[fp->qtd];
    // Stop at the terminator or one byte past the field: a longer name is
    // refused rather than cut, and the caller's string is never over-read.
    std::size_t tamanho = 0;
    while (tamanho < sizeof novo.nome && nome[tamanho] != '\0') tamanho++;
    if (tamanho == sizeof novo.nome) return 0;
    std::memcpy(novo.nome, nome, tamanho + 1);
    novo.prio = prioridade;
    promoverElemento(fp, fp->qtd);
    fp->qtd++;
    return 1;
}

int remove_FilaPrio(FilaPrio *fp) {
    if (fp == nullptr || fp->qtd == 0) return 0;
    fp->qtd--;
    // The last entry refills the root; when it was the root, nothing is left.
    if (fp->qtd > 0) {
        fp->dados[0] = fp->dados[fp->qtd];
        rebaixarElemento(fp, 0);
    }
    return 1;
}

int consulta_FilaPrio(const FilaPrio *fp, char *nome) {
    if (fp == nullptr || nome == nullptr || fp->qtd == 0) return 0;
    const char *frente = fp->dados[0].nome;
    std::memcpy(nome, frente, std::strlen(frente) + 1);
    return 1;
}

int tamanho_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd; }

int estaCheia_FilaPrio(const FilaPrio *fp) {
    return fp == nullptr ? -1 : fp->qtd == CAPACIDADE_FILA;
}

int estaVazia_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd == 0; }

void imprime_FilaPrio(const FilaPrio *fp) {
    if (fp == nullptr) return;
    for (int i = 0; i < fp->qtd; i++)
        std::printf("%d) Prio: %d \tNome: %s\n", i, fp->dados[i].prio, fp->dados[i].nome);
}

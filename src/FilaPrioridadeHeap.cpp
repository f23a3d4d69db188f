// SPDX-License-Identifier: MIT
#include "FilaPrioridadeHeap.h"

#include <climits>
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

// Both moves walk a hole along one path: each step shifts a parent down
// (or a child up) into the hole, and the moving entry is written once where
// the walk stops. That is one copy per level instead of the three of a swap,
// and leaves exactly the array that swapping level by level would.

// Moves the hole at filho up past every parent whose priority is <= prio,
// so an entry equal to its parent rises above it. Returns where the entry
// of priority prio belongs.
static int promoverElemento(FilaPrio *fp, int filho, int prio) {
    while (filho > 0) {
        const int pai = (filho - 1) / 2;
        if (fp->dados[pai].prio > prio) break;
        fp->dados[filho] = fp->dados[pai];
        filho = pai;
    }
    return filho;
}

// Moves the hole at pai down, raising its larger child while that child's
// priority is > temp's, so temp stays above a child of equal priority; then
// fills the hole with temp, which must lie outside dados[0, qtd).
static void rebaixarElemento(FilaPrio *fp, int pai, const paciente &temp) {
    const int prio = temp.prio;
    int filho = 2 * pai + 1;
    while (filho < fp->qtd) {
        // The right child, when in use, wins only when strictly larger, so
        // ties go left. Added as 0 or 1 rather than branched on: with random
        // priorities that branch would be mispredicted half the time.
        if (filho + 1 < fp->qtd) filho += fp->dados[filho + 1].prio > fp->dados[filho].prio;
        if (prio >= fp->dados[filho].prio) break;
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
    // Look no further than one byte past the field: a longer name is refused
    // rather than cut, and the caller's string is never read past its end.
    const char *fim = static_cast<const char *>(std::memchr(nome, '\0', sizeof(paciente::nome)));
    if (fim == nullptr) return 0;
    // The new entry starts as a hole in the first free slot; only its
    // priority takes part in the walk, and the name is written once, at the end.
    paciente &novo = fp->dados[promoverElemento(fp, fp->qtd, prioridade)];
    std::memcpy(novo.nome, nome, fim - nome + 1);
    novo.prio = prioridade;
    fp->qtd++;
    return 1;
}

int remove_FilaPrio(FilaPrio *fp) {
    if (fp == nullptr || fp->qtd == 0) return 0;
    fp->qtd--;
    // The front leaves a hole that the last entry fills; when the front was
    // the last entry, nothing is left to move.
    if (fp->qtd > 0) rebaixarElemento(fp, 0, fp->dados[fp->qtd]);
    return 1;
}

int consulta_FilaPrio(const FilaPrio *fp, char *nome) {
    if (fp == nullptr || nome == nullptr || fp->qtd == 0) return 0;
    std::strcpy(nome, fp->dados[0].nome);
    return 1;
}

int consultaPrioridade_FilaPrio(const FilaPrio *fp, int *prioridade) {
    if (fp == nullptr || prioridade == nullptr || fp->qtd == 0) return 0;
    *prioridade = fp->dados[0].prio;
    return 1;
}

int tamanho_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd; }

int estaCheia_FilaPrio(const FilaPrio *fp) {
    return fp == nullptr ? -1 : fp->qtd == CAPACIDADE_FILA;
}

int estaVazia_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd == 0; }

int escreve_FilaPrio(const FilaPrio *fp, FILE *saida) {
    if (fp == nullptr || saida == nullptr) return 0;
    for (int i = 0; i < fp->qtd; i++) {
        if (std::fprintf(saida, "%d) Prio: %d \tNome: %s\n", i, fp->dados[i].prio,
                         fp->dados[i].nome) < 0)
            return 0;
    }
    // A buffered stream may fail only when its buffer goes out: the flush
    // is what lets 1 mean that the lines were written.
    return std::fflush(saida) == 0;
}

void imprime_FilaPrio(const FilaPrio *fp) { escreve_FilaPrio(fp, stdout); }

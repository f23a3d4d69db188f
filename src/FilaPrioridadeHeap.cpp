// SPDX-License-Identifier: MIT
#include "FilaPrioridadeHeap.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "linha_da_fila.h"

// Heap rule, for every k in [1, qtd):
//
//     dados[(k - 1) / 2].prio >= dados[k].prio
//
// so dados[0] is the front. Slots from qtd up are free and never read.
// Ties are settled by the two moves alone: an entry rises past a parent of
// equal priority, and sinks only below a strictly larger child, the left
// one when both children are equal. Callers depend on the order this gives.

static_assert(sizeof(int) == 4 && INT_MAX == 2147483647, "priorities are signed 32-bit");

// Spelled exactly as the driver's own record of the same name.
struct paciente {
    char nome[TAMANHO_NOME_FILA];
    int prio;
};

struct fila_prioridade {
    int qtd;
    paciente dados[CAPACIDADE_FILA];
};

// The page (web/) is built with FILAPRIO_PASSOS, and there the two moves
// report every comparison they make, so that it can show the steps this
// code took rather than guess them; filaprio_passo is the page's. A report
// carries the line of this file that the page lights beside the tree: the
// reports after a COMPARA carry the line of its comparison, and the two
// starts, which compare nothing, their own (PASSO_AQUI). In every other
// build a report is nothing at all, COMPARA is its comparison alone, and
// the code is as without them. There, too, each comparison is told as it
// is evaluated (filaprio_comparacao, of the fp of the function it is in),
// so that the page's test can see that a report tells of each, once.
#ifdef FILAPRIO_PASSOS
#include "passos.h"
static int linha_comparada;
#define COMPARA(comparacao) \
    (linha_comparada = __LINE__, filaprio_comparacao(fp, __LINE__), (comparacao))
#define PASSO(...) filaprio_passo(__VA_ARGS__, linha_comparada)
#define PASSO_AQUI(...) filaprio_passo(__VA_ARGS__, __LINE__)
#else
#define COMPARA(comparacao) (comparacao)
#define PASSO(...) ((void)0)
#define PASSO_AQUI(...) ((void)0)
#endif

// Both moves walk a hole along one path: each step shifts a parent down
// (or a child up) into the hole, and return where the walk stops, which the
// caller fills with the moving entry, once. That is one copy per level
// instead of the three of a swap, and leaves exactly the array that swapping
// level by level would. Only the moving entry's priority takes part, so the
// entry itself may be anywhere outside dados[0, qtd), or not yet written.
//
// They and the steps built on them are always inline: at -O2, as the default
// build and distributions compile, g++ weighs them by size and would call
// them from the operations instead, which costs most steps 4 to 11 percent
// (clang++ too inlines less when left to weigh them).
#if defined(__GNUC__)
#define SEMPRE_EM_LINHA inline __attribute__((always_inline))
#else
#define SEMPRE_EM_LINHA inline
#endif

// Whether the walk down takes two levels a turn below the first: chosen
// per compiler by the benchmark's matrix (docs/benchmark.md, the variant
// sem_dois_niveis, which walks one level a turn). With g++ the two levels
// win, as g++ then loads the four grandchildren before either choice: one
// level a turn loses 15 and 16 cells of 22 at -O2 and -O3, by 7 to 20
// percent, and wins 2. With clang++, which reads the chosen grandchildren
// only after the first choice, one level a turn wins 13 and 19 cells at
// -O2 and 10 and 9 at -O3 in two runs, by up to 39 percent, and loses 1 or
// 2 (alteraPrioridade_FilaPrio, draining with names of 12). The page's
// build, by emscripten's clang, keeps the two levels whose moves it shows.
#if defined(__clang__) && !defined(__EMSCRIPTEN__)
constexpr bool dois_niveis_por_vez = false;
#else
constexpr bool dois_niveis_por_vez = true;
#endif

// Moves the hole at filho up past every parent whose priority is <= prio,
// so an entry equal to its parent rises above it. Returns where the entry
// of priority prio belongs. A caller that has already compared filho's
// parent and found it <= prio says so (ja_sobe, with filho > 0), and that
// pair is not compared again.
static SEMPRE_EM_LINHA int promoverElemento(FilaPrio *fp, int filho, int prio, bool ja_sobe) {
    PASSO_AQUI(fp, passo_inicio_subida, filho, filho, prio, prio);
    for (; filho > 0; ja_sobe = false) {
        const int pai = (filho - 1) / 2;
        if (!ja_sobe && COMPARA(fp->dados[pai].prio > prio)) {
            PASSO(fp, passo_fica_sob_pai, filho, pai, prio, fp->dados[pai].prio);
            break;
        }
        PASSO(fp, passo_sobe, filho, pai, prio, fp->dados[pai].prio);
        fp->dados[filho] = fp->dados[pai];
        filho = pai;
    }
    return filho;
}

// One level of the walk down from the hole at pai, whose children a and b
// are both in use, with pa and pb their priorities: the right child wins
// only when strictly larger, so ties go left, and it is added as 0 or 1
// rather than branched on, since with random priorities that branch would
// be mispredicted half the time. When the winner's priority is > prio it
// goes up into the hole, and the hole is then where it was; otherwise the
// walk is over. Returns whether it goes on.
static SEMPRE_EM_LINHA bool desceUmNivel(FilaPrio *fp, int &pai, int prio, int pa, int pb) {
    const int a = 2 * pai + 1;
    const bool direita = COMPARA(pb > pa);
    PASSO(fp, passo_escolhe_filho, a, a + 1, pa, pb);
    const int filho = a + direita;
    const int maior = direita ? pb : pa;
    if (COMPARA(prio >= maior)) {
        PASSO(fp, passo_fica_sobre_filho, pai, filho, prio, maior);
        return false;
    }
    PASSO(fp, passo_desce, pai, filho, prio, maior);
    fp->dados[pai] = fp->dados[filho];
    pai = filho;
    return true;
}

// Moves the hole at pai down, raising its larger child while that child's
// priority is > prio, so an entry equal to its child stays above it.
// Returns where the entry of priority prio belongs.
static SEMPRE_EM_LINHA int rebaixarElemento(FilaPrio *fp, int pai, int prio) {
    PASSO_AQUI(fp, passo_inicio_descida, pai, pai, prio, prio);
    const paciente *d = fp->dados;
    const int qtd = fp->qtd;
    // The first level alone: on ties the walk stops there, and reads no more.
    if (2 * pai + 2 < qtd && !desceUmNivel(fp, pai, prio, d[2 * pai + 1].prio, d[2 * pai + 2].prio))
        return pai;
    // Then two levels a turn while all four grandchildren are in use: their
    // priorities are read with the children's, before either choice, so the
    // second choice waits on no load.
    while (dois_niveis_por_vez && 4 * pai + 6 < qtd) {
        const int primeiro = 2 * pai + 1;
        const int n0 = d[2 * primeiro + 1].prio, n1 = d[2 * primeiro + 2].prio;
        const int n2 = d[2 * primeiro + 3].prio, n3 = d[2 * primeiro + 4].prio;
        if (!desceUmNivel(fp, pai, prio, d[primeiro].prio, d[primeiro + 1].prio)) return pai;
        const bool direita = pai != primeiro;
        if (!desceUmNivel(fp, pai, prio, direita ? n2 : n0, direita ? n3 : n1)) return pai;
    }
    // The last levels, where a child may be missing.
    for (int filho = 2 * pai + 1; filho < qtd; filho = 2 * pai + 1) {
        if (filho + 1 < qtd) {
            if (!desceUmNivel(fp, pai, prio, d[filho].prio, d[filho + 1].prio)) break;
        } else {
            // A lone left child, at the end of the array.
            if (COMPARA(prio >= d[filho].prio)) {
                PASSO(fp, passo_fica_sobre_filho, pai, filho, prio, d[filho].prio);
                break;
            }
            PASSO(fp, passo_desce, pai, filho, prio, d[filho].prio);
            fp->dados[pai] = fp->dados[filho];
            pai = filho;
        }
    }
    return pai;
}

// Fills the hole at k with temp (outside dados[0, qtd)) and restores the
// rule from there: temp rises as an insertion does when it is >= its new
// parent, and otherwise sinks as a removal does. Only one of the two can
// move it, since the hole's subtree is no larger than its old entry. The
// one comparison with the parent decides, and is the rise's first step.
static SEMPRE_EM_LINHA void recolocaElemento(FilaPrio *fp, int k, const paciente &temp) {
    int onde;
    if (k > 0 && COMPARA(fp->dados[(k - 1) / 2].prio <= temp.prio)) {
        onde = promoverElemento(fp, k, temp.prio, true);
    } else {
        if (k > 0)
            PASSO(fp, passo_fica_sob_pai, k, (k - 1) / 2, temp.prio, fp->dados[(k - 1) / 2].prio);
        onde = rebaixarElemento(fp, k, temp.prio);
    }
    fp->dados[onde] = temp;
}

// Takes out the entry at k, which must be in use; the last entry fills it.
static SEMPRE_EM_LINHA void retiraDaPosicao(FilaPrio *fp, int k) {
    fp->qtd--;
    if (k < fp->qtd) recolocaElemento(fp, k, fp->dados[fp->qtd]);
}

// Where nome designates, or -1 when nothing does or the name is refused:
// among the entries of exactly that name, the highest priority first,
// then the lowest position, which the strict > keeps.
static int procuraPaciente(const FilaPrio *fp, const char *nome) {
    if (fp == nullptr || nome == nullptr || std::memchr(nome, '\0', TAMANHO_NOME_FILA) == nullptr)
        return -1;
    int achado = -1;
    for (int k = 0; k < fp->qtd; k++) {
        // The first byte alone turns most entries away without a call.
        if ((achado < 0 || fp->dados[k].prio > fp->dados[achado].prio) &&
            fp->dados[k].nome[0] == nome[0] && std::strcmp(fp->dados[k].nome, nome) == 0)
            achado = k;
    }
    return achado;
}

// Hands an entry back through whichever outputs the caller wants.
static void entregaEntrada(const paciente &p, char *nome, int *prioridade) {
    if (nome != nullptr) std::strcpy(nome, p.nome);
    if (prioridade != nullptr) *prioridade = p.prio;
}

static bool escreveLinha(FILE *saida, int numero, const paciente &p) {
    return std::fprintf(saida, "%d) " FILAPRIO_LINHA_DA_ENTRADA, numero, p.prio, p.nome) >= 0;
}

// Copies n bytes, largura <= n <= 2 * largura, as two moves of largura
// bytes that overlap in the middle; both are read before either is written.
template <std::size_t largura>
static void copiaDupla(char *destino, const char *origem, std::size_t n) {
    char inicio[largura], fim[largura];
    std::memcpy(inicio, origem, largura);
    std::memcpy(fim, origem + n - largura, largura);
    std::memcpy(destino, inicio, largura);
    std::memcpy(destino + n - largura, fim, largura);
}

// Copies n bytes, 1 to 30, with no call and nothing read outside
// [origem, origem + n).
static void copiaCurta(char *destino, const char *origem, std::size_t n) {
    if (n >= 16) {
        copiaDupla<16>(destino, origem, n);
    } else if (n >= 8) {
        copiaDupla<8>(destino, origem, n);
    } else if (n >= 4) {
        copiaDupla<4>(destino, origem, n);
    } else {
        for (std::size_t i = 0; i < n; i++) destino[i] = origem[i];
    }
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
    const char *fim = static_cast<const char *>(std::memchr(nome, '\0', TAMANHO_NOME_FILA));
    if (fim == nullptr) return 0;
    // The new entry starts as a hole in the first free slot, and its name is
    // written once, where the walk stops.
    paciente &novo = fp->dados[promoverElemento(fp, fp->qtd, prioridade, false)];
    copiaCurta(novo.nome, nome, static_cast<std::size_t>(fim - nome + 1));
    novo.prio = prioridade;
    fp->qtd++;
    return 1;
}

int remove_FilaPrio(FilaPrio *fp) {
    if (fp == nullptr || fp->qtd == 0) return 0;
    retiraDaPosicao(fp, 0);
    return 1;
}

int retira_FilaPrio(FilaPrio *fp, char *nome, int *prioridade) {
    if (fp == nullptr || fp->qtd == 0) return 0;
    entregaEntrada(fp->dados[0], nome, prioridade);
    retiraDaPosicao(fp, 0);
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

int consultaPaciente_FilaPrio(const FilaPrio *fp, const char *nome, int *prioridade) {
    const int k = procuraPaciente(fp, nome);
    if (k < 0) return 0;
    entregaEntrada(fp->dados[k], nullptr, prioridade);
    return 1;
}

int alteraPrioridade_FilaPrio(FilaPrio *fp, const char *nome, int prioridade) {
    const int k = procuraPaciente(fp, nome);
    if (k < 0) return 0;
    // An equal priority would rise past an equal parent: it stays instead.
    if (fp->dados[k].prio == prioridade) return 1;
    paciente temp = fp->dados[k];
    temp.prio = prioridade;
    recolocaElemento(fp, k, temp);
    return 1;
}

int removePaciente_FilaPrio(FilaPrio *fp, const char *nome) {
    const int k = procuraPaciente(fp, nome);
    if (k < 0) return 0;
    retiraDaPosicao(fp, k);
    return 1;
}

int consultaPosicao_FilaPrio(const FilaPrio *fp, int posicao, char *nome, int *prioridade) {
    if (fp == nullptr || posicao < 0 || posicao >= fp->qtd) return 0;
    entregaEntrada(fp->dados[posicao], nome, prioridade);
    return 1;
}

int tamanho_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd; }

int estaCheia_FilaPrio(const FilaPrio *fp) {
    return fp == nullptr ? -1 : fp->qtd == CAPACIDADE_FILA;
}

int estaVazia_FilaPrio(const FilaPrio *fp) { return fp == nullptr ? -1 : fp->qtd == 0; }

// In both listings, a buffered stream may fail only when its buffer goes
// out: the flush is what lets 1 mean that the lines were written.
int escreve_FilaPrio(const FilaPrio *fp, FILE *saida) {
    if (fp == nullptr || saida == nullptr) return 0;
    for (int i = 0; i < fp->qtd; i++) {
        if (!escreveLinha(saida, i, fp->dados[i])) return 0;
    }
    return std::fflush(saida) == 0;
}

int escreveEmOrdem_FilaPrio(const FilaPrio *fp, FILE *saida) {
    if (fp == nullptr || saida == nullptr) return 0;
    // The removals themselves, on a copy of the entries in use: their order,
    // ties included, with the queue left as it was and nothing allocated.
    fila_prioridade copia;
    copia.qtd = fp->qtd;
    std::copy(fp->dados, fp->dados + fp->qtd, copia.dados);
    for (int posto = 0; copia.qtd > 0; posto++) {
        if (!escreveLinha(saida, posto, copia.dados[0])) return 0;
        retiraDaPosicao(&copia, 0);
    }
    return std::fflush(saida) == 0;
}

void imprime_FilaPrio(const FilaPrio *fp) { escreve_FilaPrio(fp, stdout); }

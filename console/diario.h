// SPDX-License-Identifier: MIT
// The console's journal over its whole life: replayed at the start, its
// changes held and kept a batch at a time, and rewritten shorter when long,
// at a pace of its own. Its bytes are kept by an Armazem (armazem.h).
#ifndef DIARIO_H
#define DIARIO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "armazem.h"
#include "gramatica.h"

// A journal is rewritten, as one insere a waiting patient, when it holds
// more than four lines per patient waiting plus this many, at the next
// moment no line is waiting.
constexpr std::uint64_t folga_do_diario = 64;
// A rewrite costs two syncs, and a batch one: a rewrite comes once at least
// this many times as many batches as it costs were kept since the last, so
// that rewrites take at most a fifth of the syncs of a script of any
// length, whose blocks of input are a batch each.
constexpr std::uint64_t fator_de_reescrita = 4;
constexpr std::uint64_t lotes_por_reescrita = 2 * fator_de_reescrita;
// Lines waiting or not, it is rewritten before it grows this many lines
// past that: more than the changes of lotes_por_reescrita blocks of input,
// so the console's own loop comes to it only after a rewrite failed; a
// caller whose lines never stop waiting does.
constexpr std::uint64_t limite_do_diario = 65536;

// What came of opening a journal.
enum class Abertura {
    aberta,    // replayed, and in use
    recusada,  // in use by another console, damaged, not a journal, unreadable: left as it was
    parada,    // replayed, but its rewrite at the start left the console unable to go on
};

// A journal in use, in armazem, named nome in messages (quoted). Each
// failure says why in one line on erros.
class Diario {
public:
    Diario(Armazem &armazem, std::string nome, std::uint64_t folga)
        : armazem_(&armazem), nome_(std::move(nome)), folga_(folga) {}

    // Locks it and replays it on the empty queue fp, printing nothing but
    // what it says of the replay; removes what rewrites left beside it that
    // holds nothing it does not, and keeps the rest under names that say
    // so, a line for each; then rewrites it when it holds more than 4 lines
    // per waiting patient plus folga.
    Abertura abre(FilaPrio *fp, std::FILE *erros);

    // The change that line numero made, held to be kept by guarda.
    void muda(const Pedido &pedido, std::uint64_t numero);
    // What the changes held have to write.
    std::size_t bytes_por_guardar() const { return por_guardar_.size(); }
    // Whether the changes held must be kept now: with them it is
    // limite_do_diario lines past its rewrite length.
    bool no_limite(const FilaPrio *fp) const;
    // Keeps the changes held, synced; false, with the journal cut back to
    // what was kept before, when it cannot. Either way none is held after.
    bool guarda(const FilaPrio *fp, std::FILE *erros);
    // After a batch kept and printed, with esperam when more lines are
    // read and waiting: rewrites it shorter when long and its pace allows,
    // once every lotes_por_reescrita batches at most, and while lines wait
    // only at its limit. False when the console must stop.
    bool segue(const FilaPrio *fp, std::FILE *erros, bool esperam);

private:
    bool tranca(std::FILE *erros);
    bool reproduz(FilaPrio *fp, std::FILE *erros);
    void confere_sobras(const FilaPrio *fp, std::FILE *erros);
    bool e_copia(const Leitura &le, const FilaPrio *fp) const;
    int acrescenta(const std::string &linhas, std::uint64_t n, const FilaPrio *fp);
    std::uint64_t comprimento_de_reescrita(const FilaPrio *fp) const;
    bool reescreve_se_longo(const FilaPrio *fp, std::FILE *erros);

    Armazem *armazem_;
    std::string nome_;
    std::uint64_t tamanho_ = 0;  // bytes kept, acknowledged
    std::uint64_t linhas_ = 0;   // their lines
    std::uint64_t folga_;
    std::string inicio_;       // its first lines replayed, as many as a rewrite writes at most
    std::string por_guardar_;  // changes held, as the journal keeps them
    std::uint64_t linhas_por_guardar_ = 0;     // their lines
    std::uint64_t primeira_ = 0, ultima_ = 0;  // the numbers of their first and last lines
    std::uint64_t proxima_reescrita_ = 0;      // after a rewrite that failed, not before
    bool reescrita_recusada_ = false;          // and said so, once until one is made
    std::uint64_t lotes_desde_a_reescrita_ = lotes_por_reescrita;  // kept since, or enough for one
};

#endif

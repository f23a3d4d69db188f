// SPDX-License-Identifier: MIT
// The console's journal over its life: replayed at the start, kept a batch
// of changes at a time, rewritten shorter when long. Its bytes are kept by
// an Armazem (armazem.h).
#ifndef DIARIO_H
#define DIARIO_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "armazem.h"

// A journal is rewritten, as one insere a waiting patient, when it holds
// more than four lines per patient waiting plus this many, at the next
// moment no line is waiting.
constexpr std::uint64_t folga_do_diario = 64;
// Lines waiting or not, it is rewritten before it grows this many lines
// past that. A block of input holds fewer changes, so the console's own
// loop comes to it only after a rewrite failed; a caller whose lines never
// stop waiting does.
constexpr std::uint64_t limite_do_diario = 16384;
// Lines already read and waiting are carried out and kept together with
// one sync while what they hold to write, their changes for the journal
// and their output, is under this many bytes: more than the changes of one
// block of input and their results, so that a script pays one sync a block.
constexpr std::size_t maior_lote = std::size_t{1} << 20;

// The lines carried out and not yet kept: their changes, as the journal
// keeps them, and what they print once those are kept.
class Lote {
public:
    // What one line prints, on saida and then on erros.
    struct Retida {
        std::string resultado, recusa;
        std::uint64_t numero;
    };

    // The change of line numero, as canonica writes it.
    void muda(const std::string &mudanca, std::uint64_t numero);
    // Line numero is held, with what it prints.
    void retem(std::string resultado, std::string recusa, std::uint64_t numero);

    std::size_t linhas() const { return linhas_; }
    // What the held lines have to write: their changes and their output.
    std::size_t bytes() const { return mudancas_.size() + saida_; }
    const std::string &mudancas() const { return mudancas_; }
    std::uint64_t linhas_mudadas() const { return linhas_mudadas_; }
    std::uint64_t primeira_mudanca() const { return primeira_mudanca_; }
    std::uint64_t ultima_mudanca() const { return ultima_mudanca_; }

    // The changes are kept: only the output is left.
    void guardado();
    // The output, in order; the batch is then empty.
    std::vector<Retida> tira_retidas();
    // Nothing of it is kept or printed.
    void descarta();

private:
    std::string mudancas_;
    std::uint64_t linhas_mudadas_ = 0;
    std::uint64_t primeira_mudanca_ = 0, ultima_mudanca_ = 0;
    std::vector<Retida> retidas_;         // those held lines that print anything
    std::size_t linhas_ = 0, saida_ = 0;  // all the held lines; what they print
};

// A journal in use, in armazem, named nome in messages (quoted). Each
// failure says why in one line on erros.
class Diario {
public:
    Diario(Armazem &armazem, std::string nome, std::uint64_t folga)
        : armazem_(&armazem), nome_(std::move(nome)), folga_(folga) {}

    // Locks it and replays it on the empty queue fp, printing nothing but
    // what it says of the replay. False when it is in use, damaged or not
    // a journal (it is then left as it was), or cannot be read or mended.
    bool abre(FilaPrio *fp, std::FILE *erros);
    // Keeps the batch's changes, synced; false, with the journal cut back
    // to what was kept before, when it cannot.
    bool guarda(const Lote &lote, const FilaPrio *fp, std::FILE *erros);
    // Rewrites it shorter when it holds more than 4 lines per waiting
    // patient of fp plus folga; false when the console must stop.
    bool reescreve_se_longo(const FilaPrio *fp, std::FILE *erros);
    // Whether a rewrite may end the batch: one is made after every other
    // batch at most.
    bool reescrita_cabe() const { return lotes_desde_a_reescrita_ >= 2; }
    // Whether, with pendentes lines more, it is limite_do_diario lines
    // past its rewrite length, and must be rewritten now.
    bool no_limite(const FilaPrio *fp, std::uint64_t pendentes) const;

private:
    bool tranca(std::FILE *erros);
    int acrescenta(const std::string &linhas, std::uint64_t n, const FilaPrio *fp);
    std::uint64_t comprimento_de_reescrita(const FilaPrio *fp) const;

    Armazem *armazem_;
    std::string nome_;
    std::uint64_t tamanho_ = 0;  // bytes kept, acknowledged
    std::uint64_t linhas_ = 0;   // their lines
    std::uint64_t folga_;
    std::uint64_t proxima_reescrita_ = 0;        // after a rewrite that failed, not before
    bool reescrita_recusada_ = false;            // and said so, once until one is made
    std::uint64_t lotes_desde_a_reescrita_ = 2;  // kept since, or as many as allow one
};

// The journal that rebuilds fp's array exactly: one insere per waiting
// patient. Replayed here first, on a queue of its own; "" when it does not
// give the same array, and so is not to be used.
std::string diario_curto(const FilaPrio *fp);

#endif

// SPDX-License-Identifier: MIT
// The waiting-room console: one queue driven by commands, one per line,
// read from a person or a script, and kept in a journal when asked. Only
// the queue's public operations are used.
#ifndef TRIAGEM_H
#define TRIAGEM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "diario.h"

// Longer lines are refused; their excess is read and dropped, so memory
// stays bounded whatever comes in.
constexpr std::size_t maior_linha = 1024;

// Input is read in blocks of up to this many bytes, whatever it has: the
// lines of a block are known to be waiting already.
constexpr std::size_t bloco_de_entrada = std::size_t{1} << 16;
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

// The console from one line to the next: its queue, the number of the next
// line and whether any was refused.
class Triagem {
public:
    // Results go to saida; each refused line gets one line on erros, after
    // saida is flushed. numero is the first line's number.
    Triagem(std::FILE *saida, std::FILE *erros, std::uint64_t numero = 1);

    // False when the queue could not be created; then nothing else may be called.
    bool criada() const { return fila_ != nullptr; }

    // Replays the journal kept in armazem on the empty queue, printing
    // nothing on saida, then keeps in it every change from then on, synced
    // before the change is acknowledged; nome names it in messages. Once it
    // holds more than 4 lines per waiting patient plus folga, it is
    // rewritten shorter. False, with one line on erros, when it is in use,
    // damaged or not a journal (it is then left as it was), or cannot be
    // read or mended.
    bool usa_diario(Armazem &armazem, const std::string &nome,
                    std::uint64_t folga = folga_do_diario);

    // Carries out one line, read without its end; longa when it was too
    // long to keep. With em_lote, more lines are already read and waiting:
    // its change and its output may be held, to be kept with theirs by one
    // sync and printed after it, until fecha_lote, a line without em_lote,
    // or maior_lote bytes held; the journal is then rewritten only past
    // limite_do_diario. False when the console must stop: after "sai", or
    // when saida or the journal could not be written.
    bool passo(std::string_view linha, bool longa = false, bool em_lote = false);
    // Keeps and prints what passo holds, and rewrites the journal when it
    // is long: for when no line is waiting. False when it could not be kept
    // or printed: the console must stop.
    bool fecha_lote();
    // The lines carried out whose changes are held, not yet kept.
    std::size_t em_espera() const { return linhas_retidas_; }

    // 0 when every line was carried out, 1 when any was refused or
    // something could not be written.
    int estado() const { return recusou_ ? 1 : 0; }
    const FilaPrio *fila() const { return fila_.get(); }
    std::FILE *saida() const { return saida_; }
    std::FILE *erros() const { return erros_; }

private:
    // What one line held in a batch prints, on saida and then on erros.
    struct Retida {
        std::string resultado, recusa;
        std::uint64_t numero;
    };

    int guarda(const std::string &linhas);
    bool entrega_lote();
    bool imprime(const Retida &retida);
    bool escreveu(int erro);
    std::uint64_t comprimento_de_reescrita() const;
    bool reescreve_se_longo();

    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila_;
    std::FILE *saida_, *erros_;
    std::uint64_t numero_;
    bool recusou_ = false;
    Armazem *diario_ = nullptr;
    std::string nome_diario_;
    std::uint64_t tamanho_diario_ = 0;  // bytes kept, acknowledged
    std::uint64_t linhas_diario_ = 0;   // their lines
    std::uint64_t folga_ = folga_do_diario;
    std::uint64_t proxima_reescrita_ = 0;        // after a rewrite that failed, not before
    bool reescrita_recusada_ = false;            // and said so, once until one is made
    std::uint64_t lotes_desde_a_reescrita_ = 2;  // kept since, or as many as allow one
    std::string lote_;                           // the held changes, as the journal keeps them
    std::uint64_t linhas_do_lote_ = 0;
    std::uint64_t primeira_mudanca_ = 0, ultima_mudanca_ = 0;  // the lines of the held changes
    std::vector<Retida> retidas_;                        // those held lines that print anything
    std::size_t linhas_retidas_ = 0, saida_retida_ = 0;  // all the held lines; what they print
};

// Runs the commands read from entrada until "sai" or the end of input, on a
// new console kept in diario when one is given. When interativo, a greeting
// and a prompt before each line go to erros too. origem names entrada in
// the message for a read error.
// Returns the console's estado(), 1 when the queue cannot be created, 2 on
// a read error or a journal refused.
int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem, Armazem *diario = nullptr, const std::string &nome_diario = "",
                 std::uint64_t folga = folga_do_diario);

// The loop of roda_triagem on a console already made: a prompt before each
// line when interativo, until "sai" or the end of entrada. Returns the
// console's estado(), or 2 on a read error.
int roda_linhas(std::FILE *entrada, Triagem &triagem, bool interativo, const char *origem);

// Draws the heap as a tree on its side, one line per entry, "[k] prio name";
// the children of k are 2k+1 and 2k+2. Nothing for an empty queue or NULL.
// False when saida reports a write error.
bool escreve_arvore(const FilaPrio *fp, std::FILE *saida);

// A word of the input as messages quote it: in single quotes, with a quote
// or a backslash in it escaped by a backslash, and each byte of a control
// character written as \xNN, so that the message reads one way and nothing
// read can steer the terminal that shows it.
std::string cita(std::string_view palavra);

// The journal that rebuilds fp's array exactly: one insere per waiting
// patient. Replayed first, on a queue of its own; "" when it does not give
// the same array, and so is not to be used.
std::string diario_curto(const FilaPrio *fp);

#endif

// SPDX-License-Identifier: MIT
// The waiting-room console: one queue driven by commands, one per line,
// read from a person or a script, and kept in a journal when asked. Only
// the queue's public operations are used.
#ifndef TRIAGEM_H
#define TRIAGEM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"
#include "armazem.h"
#include "comandos.h"
#include "diario.h"
#include "faz_linha.h"
#include "gramatica.h"
#include "linhas.h"
#include "lote.h"
#include "mesa.h"

// The console from one line to the next: its queue, the number of the next
// line and whether anything failed; its journal, and the batch of lines
// carried out and not yet kept.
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
    // read or mended; false too, estado() then 1, when it was replayed but
    // its rewrite at the start leaves the console unable to go on.
    bool usa_diario(Armazem &armazem, const std::string &nome,
                    std::uint64_t folga = folga_do_diario);

    // Works as a desk of the shared base from now on, reading it into the
    // empty queue first: each line is carried out on the queue as the base
    // holds it, and each batch's changes are kept in it, with the calls,
    // before their answers are printed. nome names it in messages. False,
    // with one line on erros, when it cannot be read.
    bool usa_base(Base &base, const std::string &nome);

    // Carries out one line, read without its end; longa when it was too
    // long to keep. With em_lote, more lines are already read and waiting:
    // its change and its output may be held, to be kept with theirs by one
    // sync and printed after it, until fecha_lote, a line without em_lote,
    // or maior_lote bytes held; the journal is then rewritten only past
    // limite_do_diario. False when the console must stop: after "sai", or
    // when saida or the journal could not be written.
    bool trata(std::string_view linha, bool longa = false, bool em_lote = false);
    // Keeps and prints what trata holds, and rewrites the journal when it
    // is long: for when no line is waiting. False when it could not be kept
    // or printed: the console must stop.
    bool fecha_lote();
    // The lines carried out whose output is held, their changes not yet kept.
    std::size_t em_espera() const { return lote_.linhas(); }

    // 0 when every line was carried out, 1 when any was refused or
    // something could not be written.
    int estado() const { return falhou_ ? 1 : 0; }
    const FilaPrio *fila() const { return fila_.get(); }
    std::FILE *saida() const { return saida_; }
    std::FILE *erros() const { return erros_; }

private:
    // Keeps the changes held, prints the output held, and lets the journal
    // rewrite itself at its pace, esperam when lines are waiting.
    bool entrega_lote(bool esperam);
    bool imprime(const Lote::Retida &retida);
    // True when erro is 0; else says the output could not be written, and
    // the console has failed.
    bool confere_escrita(int erro);

    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila_;
    std::FILE *saida_, *erros_;
    std::uint64_t numero_;
    bool falhou_ = false;  // a line was refused, or something could not be written
    std::optional<Diario> diario_;
    std::optional<Mesa> mesa_;
    Lote lote_;
};

// The greeting of a console on a terminal, on erros.
void saudacao(std::FILE *erros);

// Runs the commands read from entrada until "sai" or the end of input, on a
// new console kept in diario when one is given. When interativo, a greeting
// and a prompt before each line go to erros too. origem names entrada in
// the message for a read error.
// Returns the console's estado(), 1 when the queue cannot be created or the
// journal's rewrite at the start stops it, 2 on a read error or a journal
// refused.
int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem, Armazem *diario = nullptr, const std::string &nome_diario = "",
                 std::uint64_t folga = folga_do_diario);

// The loop of roda_triagem on a console already made: a prompt before each
// line when interativo, until "sai" or the end of entrada. Returns the
// console's estado(), or 2 on a read error.
int roda_linhas(std::FILE *entrada, Triagem &triagem, bool interativo, const char *origem);

#endif

// SPDX-License-Identifier: MIT
// The console's output held while a batch of lines waits for its changes
// to be kept: what each line prints, in order, once they are.
#ifndef LOTE_H
#define LOTE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lines already read and waiting are carried out and kept together with
// one sync while what they hold to write, their changes for the journal
// and their output, is under this many bytes: more than the changes of one
// block of input and their results, so that a script pays one sync a block.
constexpr std::size_t maior_lote = std::size_t{1} << 20;

// The lines carried out and not yet printed, with what they print.
class Lote {
public:
    // What one line prints, on saida and then on erros.
    struct Retida {
        std::string resultado, recusa;
        std::uint64_t numero;
    };

    // Line numero is held, with what it prints.
    void retem(std::string resultado, std::string recusa, std::uint64_t numero);

    std::size_t linhas() const { return linhas_; }
    // What the held lines print.
    std::size_t bytes() const { return saida_; }

    // The output, in order; the batch is then empty.
    std::vector<Retida> tira_retidas();
    // Nothing of it is printed.
    void descarta() { tira_retidas(); }

private:
    std::vector<Retida> retidas_;         // those held lines that print anything
    std::size_t linhas_ = 0, saida_ = 0;  // all the held lines; what they print
};

#endif

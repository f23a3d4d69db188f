// SPDX-License-Identifier: MIT
// A console working as one desk of a shared base (base.h): each line is
// carried out on the array as the base holds it at that moment, and the
// changes of a batch are kept in one transaction before their answers are
// printed.
#ifndef MESA_H
#define MESA_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"
#include "base.h"
#include "gramatica.h"

class Mesa {
public:
    // nome names the base in messages, quoted.
    Mesa(Base &base, std::string nome) : base_(&base), nome_(std::move(nome)) {}

    // Reads the base into the empty queue fp at the start; false, with one
    // line on erros, when it cannot be read. Says so when it is read-only.
    bool abre(FilaPrio *fp, std::FILE *erros);
    // Makes fp the queue as the base holds it, before linha is carried out
    // on it, and takes the base when linha is a change. "", or why the line
    // is refused.
    std::string prepara(FilaPrio *fp, std::string_view linha);
    // Records the change carried out by pedido, line numero; false, with
    // one line on erros and nothing of the batch kept, when it cannot be.
    bool registra(const Pedido &pedido, std::uint64_t numero, std::FILE *erros);
    // Keeps the changes recorded since prepara took the base; false, with
    // one line on erros naming their lines and nothing of them kept, when
    // it cannot.
    bool conclui(const FilaPrio *fp, std::FILE *erros);
    Base &base() const { return *base_; }

private:
    Base *base_;
    std::string nome_;
    std::uint64_t primeira_ = 0, ultima_ = 0;  // the lines of the changes recorded, if any
};

#endif

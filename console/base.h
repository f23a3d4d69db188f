// SPDX-License-Identifier: MIT
// A queue shared by several desks: a base that holds the heap array itself,
// the changes made to it in the order they were made, and the patients
// called. Every desk carries out its changes on the array as the base holds
// it at that moment, so all of them see the calling order one console would
// give for the same lines in that order. One implementation, over SQLite:
// base_sqlite.cpp; its SQL is plain, so that a server database can follow.
#ifndef BASE_H
#define BASE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "insercoes.h"

// One retira, as the base records it.
struct Chamada {
    std::int64_t numero;  // the change's number: calls and changes share one count
    std::int64_t quando;  // seconds since 1970, UTC
    std::string mesa;
    Paciente paciente;
};

// Each operation that can fail returns "", or why it failed, for a message.
class Base {
public:
    virtual ~Base() = default;

    // Makes fp hold the array as the base holds it now; it is read again
    // only when another desk changed the base since. With para_mudar, the
    // base is then taken for this desk's changes, until conclui or desfaz:
    // no other desk changes it meanwhile. recarregou says whether fp was
    // read again.
    virtual std::string atualiza(FilaPrio *fp, bool para_mudar, bool &recarregou) = 0;
    // Whether the base is taken for this desk's changes.
    virtual bool mudando() const = 0;
    // Records linha, a change carried out on fp, as the desk's next one;
    // chamado is the patient it called, for a retira.
    virtual std::string registra(std::string_view linha, const Paciente *chamado) = 0;
    // Writes fp's array in the base, with the changes recorded, as one
    // transaction, and lets the other desks change it again. On a failure
    // nothing of it is kept.
    virtual std::string conclui(const FilaPrio *fp) = 0;
    // Drops what was recorded since atualiza took the base; the next
    // atualiza reads the array again.
    virtual void desfaz() = 0;

    // Calls, oldest first: the latest quantas; or, with depois_de 0 or
    // more, the first quantas of those numbered after it.
    virtual std::string chamadas(std::size_t quantas, std::int64_t depois_de,
                                 std::vector<Chamada> &lista) = 0;
    // Whether changes cannot be written: the file or its folder is read-only.
    virtual bool so_leitura() const = 0;
};

// How a base is opened.
struct ComoAbrir {
    bool so_leitura = false;  // never write it, as the calling screen does
    std::string mesa;         // the name the changes and calls are recorded with
};

// The desk's name when none is given: the login name of the user running
// the console, or "mesa" when it has none a desk may take.
std::string mesa_padrao();

// Whether this build has the base at all (SQLite found for its target).
bool ha_base();

// Opens the base at caminho, made when it is missing (unless so_leitura)
// with the array inicial, or empty. Null, with the reason in problema, when
// it is not a base of ours, is of a newer version, is on a network file
// system, cannot be opened, or exists when inicial is given. Nothing is
// written in a file that is refused.
std::unique_ptr<Base> abre_base(const char *caminho, const ComoAbrir &como,
                                const std::vector<Paciente> *inicial, std::string &problema);

#endif

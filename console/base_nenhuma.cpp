// SPDX-License-Identifier: MIT
// A build without SQLite for its target has no base: the console runs
// with a journal, or with none.
#include "base.h"
#include "painel.h"

bool ha_base() { return false; }

std::string mesa_padrao() { return "mesa"; }

std::unique_ptr<Base> abre_base(const char *, const ComoAbrir &, const std::vector<Paciente> *,
                                std::string &problema) {
    problema = "this build of fila_triagem has no base: SQLite was not found for its system";
    return nullptr;
}

// Never reached: no base opens.
int roda_painel(Base &, const std::string &, std::FILE *, std::FILE *, bool,
                const volatile std::sig_atomic_t &) {
    return 2;
}

// SPDX-License-Identifier: MIT
#include "lote.h"

#include <string>
#include <utility>
#include <vector>

void Lote::retem(std::string resultado, std::string recusa, std::uint64_t numero) {
    linhas_++;
    if (!resultado.empty() || !recusa.empty()) {
        // The sizes are added before the moves below, which leave the two strings without their
        // content. A line that prints nothing adds only to linhas_.
        saida_ += resultado.size() + recusa.size();
        retidas_.push_back({std::move(resultado), std::move(recusa), numero});
    }
}

std::vector<Lote::Retida> Lote::tira_retidas() {
    std::vector<Retida> retidas;
    retidas.swap(retidas_);
    linhas_ = saida_ = 0;
    return retidas;
}

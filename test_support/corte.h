// SPDX-License-Identifier: MIT
// A power cut under the console's journal, in this process: a stand-in for
// the journal's storage that keeps only what was synced, and perhaps a
// prefix of what was written after it; and the check that a console
// restarted on what survived has the queue of the acknowledged changes, or
// of those and the one in flight, and no other.
#ifndef TESTES_CORTE_H
#define TESTES_CORTE_H

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diario.h"
#include "fluxo.h"
#include "listagem.h"
#include "triagem.h"

class ArmazemNaMemoria final : public Armazem {
public:
    // Thrown at the operation where the power goes: it does not happen.
    struct CorteDeEnergia {};

    explicit ArmazemNaMemoria(std::string conteudo = "") : atual_(conteudo), duravel_(conteudo) {}

    long corte = -1;     // the operation, from 0, where the power goes; never if negative
    long operacoes = 0;  // how many were asked for
    int erro_ao_acrescentar = 0, erro_ao_sincronizar = 0;  // to fail with, half-written
    int erro_da_tranca = 0;

    int tranca() override { return conta(), erro_da_tranca; }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        conta();
        lidos = std::min(n, atual_.size() - std::min(lido_, atual_.size()));
        std::memcpy(destino, atual_.data() + lido_, lidos);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override {
        conta();
        if (erro_ao_acrescentar != 0) {
            atual_ += bytes.substr(0, bytes.size() / 2);
            return erro_ao_acrescentar;
        }
        atual_ += bytes;
        return 0;
    }
    int sincroniza() override {
        conta();
        if (erro_ao_sincronizar != 0) return erro_ao_sincronizar;
        duravel_ = atual_;
        return 0;
    }
    int corta(std::uint64_t tamanho) override {
        conta();
        if (tamanho < atual_.size()) atual_.resize(tamanho);
        return 0;
    }

    const std::string &conteudo() const { return atual_; }

    // What a restart finds: what was synced, and after it any prefix of
    // what was only written; a cut not synced is there or not.
    std::string depois_do_corte(std::mt19937 &sorte) const {
        if (atual_.compare(0, duravel_.size(), duravel_) != 0)
            return sorte() % 2 ? duravel_ : atual_;
        const std::size_t a_mais = atual_.size() - duravel_.size();
        return atual_.substr(0, duravel_.size() + sorte() % (a_mais + 1));
    }

private:
    void conta() {
        if (operacoes++ == corte) throw CorteDeEnergia{};
    }

    std::string atual_, duravel_;
    std::size_t lido_ = 0;
};

// A script's lines as the console's loop reads them: split at LF, one CR
// before it dropped, too long kept as "long".
struct LinhaLida {
    std::string texto;
    bool longa;
};
inline std::vector<LinhaLida> linhas_de(const std::string &roteiro) {
    std::vector<LinhaLida> linhas;
    for (std::size_t inicio = 0; inicio < roteiro.size();) {
        std::size_t fim = std::min(roteiro.find('\n', inicio), roteiro.size());
        std::string texto = roteiro.substr(inicio, fim - inicio);
        if (!texto.empty() && texto.back() == '\r') texto.pop_back();
        const bool longa = texto.size() > 1024;
        linhas.push_back({longa ? "" : texto, longa});
        inicio = fim + 1;
    }
    return linhas;
}

// The heap after the first n lines, on a console with no journal.
inline std::string heap_depois(const std::vector<LinhaLida> &linhas, std::size_t n) {
    Fluxo nada;
    Triagem triagem(nada.get(), nada.get());
    for (std::size_t i = 0; i < n && triagem.passo(linhas[i].texto, linhas[i].longa); i++) {
    }
    return listagem(triagem.fila());
}

// Runs the lines on a journal whose power goes at operation corte, then
// restarts on what survived. "" when the queue that comes back is one of
// the two allowed, else what went wrong. operacoes is what the run asked
// of its storage.
inline std::string confere_corte(const std::vector<LinhaLida> &linhas, long corte,
                                 std::mt19937 &sorte, long *operacoes = nullptr) {
    ArmazemNaMemoria armazem;
    armazem.corte = corte;
    std::size_t em_voo = 0;
    {
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        try {
            if (!triagem.usa_diario(armazem, "diario")) return "the new journal was refused";
            for (; em_voo < linhas.size(); em_voo++) {
                if (!triagem.passo(linhas[em_voo].texto, linhas[em_voo].longa)) break;
            }
        } catch (const ArmazemNaMemoria::CorteDeEnergia &) {
        }
    }
    if (operacoes != nullptr) *operacoes = armazem.operacoes;

    const std::string sobrou = armazem.depois_do_corte(sorte);
    ArmazemNaMemoria depois(sobrou);
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    if (!triagem.usa_diario(depois, "diario"))
        return "the journal left by the cut was refused: " + erros.texto();
    const std::string heap = listagem(triagem.fila());
    if (heap == heap_depois(linhas, em_voo)) return "";
    if (em_voo < linhas.size() && heap == heap_depois(linhas, em_voo + 1)) return "";
    return "cut at " + std::to_string(corte) + " in line " + std::to_string(em_voo + 1) +
           ", the journal left:\n" + sobrou + "\ngave:\n" + heap + "expected:\n" +
           heap_depois(linhas, em_voo);
}

#endif

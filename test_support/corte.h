// SPDX-License-Identifier: MIT
// A power cut under the console's journal, in this process: a stand-in for
// the journal's storage that keeps only what was synced, and perhaps a
// prefix of what was written after it, and its rewrites' renames; and the
// check that a console restarted on what survived has the queue of the
// acknowledged changes plus a prefix of the batch in flight, and no other.
#ifndef TESTES_CORTE_H
#define TESTES_CORTE_H

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "armazem.h"
#include "fluxo.h"
#include "linhas.h"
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
    int erro_da_tranca = 0, erro_ao_cortar = 0, erro_do_nome = 0, erro_ao_substituir = 0;
    int erro_ao_renomear = 0, erro_da_pasta = 0;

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
        if (erro_ao_cortar != 0) return erro_ao_cortar;
        if (tamanho > atual_.size()) return diario_encurtado;
        atual_.resize(tamanho);
        return 0;
    }
    int confere_nome() override { return conta(), erro_do_nome; }
    // The steps of a rewrite, each where the power may go: the new file
    // made, written, synced and locked, and renamed. The name moves to the
    // new file; until the folder is synced, a power cut may leave it on the
    // old one.
    // Nothing is ever left beside a journal in memory.
    std::vector<Sobra> sobras(const std::function<bool(const Leitura &)> &) override { return {}; }
    int substitui(std::string_view texto, std::string &) override {
        conta();
        if (erro_ao_substituir != 0) return erro_ao_substituir;
        for (int passo = 0; passo < 4; passo++) conta();
        if (erro_ao_renomear != 0) return erro_ao_renomear;
        if (!antigo_) antigo_ = std::make_pair(atual_, duravel_);
        atual_ = duravel_ = std::string(texto);
        substituicoes++;
        return 0;
    }
    int sincroniza_pasta() override {
        conta();
        if (erro_da_pasta != 0) return erro_da_pasta;
        antigo_.reset();
        return 0;
    }

    const std::string &conteudo() const { return atual_; }
    int substituicoes = 0;  // rewrites that took the journal's name

    // What a restart finds: what was synced, and after it any prefix of
    // what was only written; a cut not synced is there or not; a rename
    // whose folder was not synced is there or not.
    std::string depois_do_corte(std::mt19937 &sorte) const {
        if (antigo_ && sorte() % 2) return sobrevive(antigo_->first, antigo_->second, sorte);
        return sobrevive(atual_, duravel_, sorte);
    }

private:
    static std::string sobrevive(const std::string &atual, const std::string &duravel,
                                 std::mt19937 &sorte) {
        if (atual.compare(0, duravel.size(), duravel) != 0) return sorte() % 2 ? duravel : atual;
        const std::size_t a_mais = atual.size() - duravel.size();
        return atual.substr(0, duravel.size() + sorte() % (a_mais + 1));
    }
    void conta() {
        if (operacoes++ == corte) throw CorteDeEnergia{};
    }

    std::string atual_, duravel_;
    std::size_t lido_ = 0;
    std::optional<std::pair<std::string, std::string>> antigo_;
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
        const bool longa = texto.size() > maior_linha;
        linhas.push_back({longa ? "" : texto, longa});
        inicio = fim + 1;
    }
    return linhas;
}

// The heap after each number of the first lines, 0 to all, on a console
// with no journal.
inline std::vector<std::string> heaps_de(const std::vector<LinhaLida> &linhas) {
    Fluxo nada;
    Triagem triagem(nada.get(), nada.get());
    std::vector<std::string> heaps{listagem(triagem.fila())};
    bool segue = true;
    for (const LinhaLida &linha : linhas) {
        if (segue) segue = triagem.trata(linha.texto, linha.longa);
        heaps.push_back(listagem(triagem.fila()));
    }
    return heaps;
}

// How the lines reach the console: one at a time, or all waiting at once,
// in batches; and how soon the journal is rewritten.
struct Conduta {
    bool em_lote = false;
    std::uint64_t folga = folga_do_diario;
};

// Runs the lines on a journal whose power goes at operation corte, then
// restarts on what survived. "" when the queue that comes back is that of
// the acknowledged changes plus a prefix of the batch in flight, else what
// went wrong. operacoes is what the run asked of its storage; heaps are
// heaps_de(linhas).
inline std::string confere_corte(const std::vector<LinhaLida> &linhas,
                                 const std::vector<std::string> &heaps, long corte,
                                 std::mt19937 &sorte, Conduta conduta = {},
                                 long *operacoes = nullptr, int *substituicoes = nullptr) {
    ArmazemNaMemoria armazem;
    armazem.corte = corte;
    std::size_t em_voo = 0, confirmadas = 0;
    {
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        try {
            if (!triagem.usa_diario(armazem, "diario", conduta.folga))
                return "the new journal was refused";
            for (; em_voo < linhas.size(); em_voo++) {
                confirmadas = em_voo - triagem.em_espera();
                const bool mais = conduta.em_lote && em_voo + 1 < linhas.size();
                if (!triagem.trata(linhas[em_voo].texto, linhas[em_voo].longa, mais)) break;
            }
            confirmadas = em_voo - triagem.em_espera();
        } catch (const ArmazemNaMemoria::CorteDeEnergia &) {
        }
    }
    if (operacoes != nullptr) *operacoes = armazem.operacoes;
    if (substituicoes != nullptr) *substituicoes = armazem.substituicoes;

    const std::string sobrou = armazem.depois_do_corte(sorte);
    ArmazemNaMemoria depois(sobrou);
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    if (!triagem.usa_diario(depois, "diario", conduta.folga))
        return "the journal left by the cut was refused: " + erros.texto();
    const std::string heap = listagem(triagem.fila());
    const std::size_t ultima = std::min(em_voo + 1, linhas.size());
    for (std::size_t n = confirmadas; n <= ultima; n++) {
        if (heap == heaps[n]) return "";
    }
    return "cut at " + std::to_string(corte) + " in line " + std::to_string(em_voo + 1) +
           ", acknowledged " + std::to_string(confirmadas) + ", the journal left:\n" + sobrou +
           "\ngave:\n" + heap + "expected:\n" + heaps[confirmadas];
}

#endif

// SPDX-License-Identifier: MIT
// Test support: the queue written the plain way, one whole-entry swap per
// level, to check that the module leaves exactly the same arrays.
#ifndef TESTES_MODELO_H
#define TESTES_MODELO_H

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "listagem.h"

class FilaModelo {
public:
    static constexpr std::size_t capacidade = 100;
    static constexpr std::size_t maior_nome = 29;

    struct Entrada {
        std::string nome;
        int prio;
        bool operator==(const Entrada &outra) const {
            return nome == outra.nome && prio == outra.prio;
        }
    };

    bool insere(const std::string &nome, int prio) {
        if (dados_.size() == capacidade || nome.size() > maior_nome) return false;
        dados_.push_back({nome, prio});
        sobe(dados_.size() - 1);
        return true;
    }

    bool remove() { return retira().has_value(); }

    std::optional<Entrada> retira() {
        if (dados_.empty()) return std::nullopt;
        return tira(0);
    }

    // The designated entry's priority, if that name is waiting.
    std::optional<int> prioridade_de(const std::string &nome) const {
        const std::optional<std::size_t> k = designada(nome);
        if (!k) return std::nullopt;
        return dados_[*k].prio;
    }

    bool altera(const std::string &nome, int prio) {
        const std::optional<std::size_t> k = designada(nome);
        if (!k) return false;
        const int antiga = dados_[*k].prio;
        dados_[*k].prio = prio;
        if (prio > antiga) sobe(*k);
        if (prio < antiga) desce(*k);
        return true;
    }

    bool remove_paciente(const std::string &nome) {
        const std::optional<std::size_t> k = designada(nome);
        if (!k) return false;
        tira(*k);
        return true;
    }

    const Entrada *na_posicao(int posicao) const {
        if (posicao < 0 || static_cast<std::size_t>(posicao) >= dados_.size()) return nullptr;
        return &dados_[static_cast<std::size_t>(posicao)];
    }

    const std::string *frente() const { return dados_.empty() ? nullptr : &dados_.front().nome; }
    const int *prioridade_frente() const { return dados_.empty() ? nullptr : &dados_.front().prio; }
    std::size_t tamanho() const { return dados_.size(); }

    std::string listagem() const {
        std::string texto;
        for (std::size_t i = 0; i < dados_.size(); i++)
            texto += linha_listagem(static_cast<int>(i), dados_[i].prio, dados_[i].nome);
        return texto;
    }

    // The calling order, numbered by rank: what a copy gives as it is drained.
    std::string listagem_em_ordem() const {
        FilaModelo copia = *this;
        std::string texto;
        for (int posto = 0; const std::optional<Entrada> e = copia.retira(); posto++)
            texto += linha_listagem(posto, e->prio, e->nome);
        return texto;
    }

private:
    // Scanned in full: the highest priority among that name's entries, and
    // the first position among those.
    std::optional<std::size_t> designada(const std::string &nome) const {
        std::optional<std::size_t> achada;
        for (std::size_t k = 0; k < dados_.size(); k++) {
            if (dados_[k].nome != nome) continue;
            if (!achada || dados_[k].prio > dados_[*achada].prio) achada = k;
        }
        return achada;
    }

    // The entry at k leaves; the last one takes its place and is swapped up
    // past parents <= it, or else down below strictly larger children.
    Entrada tira(std::size_t k) {
        Entrada saiu = dados_[k];
        dados_[k] = dados_.back();
        dados_.pop_back();
        if (k == dados_.size()) return saiu;
        if (k > 0 && dados_[(k - 1) / 2].prio <= dados_[k].prio)
            sobe(k);
        else
            desce(k);
        return saiu;
    }

    void sobe(std::size_t filho) {
        while (filho > 0 && dados_[(filho - 1) / 2].prio <= dados_[filho].prio) {
            std::swap(dados_[(filho - 1) / 2], dados_[filho]);
            filho = (filho - 1) / 2;
        }
    }

    void desce(std::size_t pai) {
        for (std::size_t filho = 2 * pai + 1; filho < dados_.size(); filho = 2 * pai + 1) {
            if (filho + 1 < dados_.size() && dados_[filho].prio < dados_[filho + 1].prio) filho++;
            if (dados_[pai].prio >= dados_[filho].prio) break;
            std::swap(dados_[pai], dados_[filho]);
            pai = filho;
        }
    }

    std::vector<Entrada> dados_;
};

#endif

// SPDX-License-Identifier: MIT
// Test support: the queue written the plain way, one whole-entry swap per
// level, to check that the module leaves exactly the same arrays.
#ifndef TESTES_MODELO_H
#define TESTES_MODELO_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "listagem.h"

// Keeps a max-heap in a vector, where the parent of entry i is at (i - 1) / 2 and its children at
// 2i + 1 and 2i + 2. insere appends and climbs; remove moves the last entry to the root and sinks
// it. Ties must be settled the same way throughout, because listagem exposes the whole array, not
// just the front.
class FilaModelo {
public:
    static constexpr std::size_t capacidade = 100;
    static constexpr std::size_t maior_nome = 29;

    bool insere(const std::string &nome, int prio) {
        if (dados_.size() == capacidade || nome.size() > maior_nome) return false;
        dados_.push_back({nome, prio});
        std::size_t filho = dados_.size() - 1;
        // An equal parent is passed too: insert A then B, both at 5, and B ends at index 0.
        while (filho > 0 && dados_[(filho - 1) / 2].prio <= dados_[filho].prio) {
            std::swap(dados_[(filho - 1) / 2], dados_[filho]);
            filho = (filho - 1) / 2;
        }
        return true;
    }

    bool remove() {
        if (dados_.empty()) return false;
        // With a single entry this assigns it to itself, and pop_back then empties the vector.
        dados_.front() = dados_.back();
        dados_.pop_back();
        std::size_t pai = 0;
        for (std::size_t filho = 1; filho < dados_.size(); filho = 2 * pai + 1) {
            // On equal children the left one stays chosen; the bounds test comes first because the
            // last parent may have no right child.
            if (filho + 1 < dados_.size() && dados_[filho].prio < dados_[filho + 1].prio) filho++;
            if (dados_[pai].prio >= dados_[filho].prio) break;
            std::swap(dados_[pai], dados_[filho]);
            pai = filho;
        }
        return true;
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

private:
    struct Entrada {
        std::string nome;
        int prio;
    };
    std::vector<Entrada> dados_;
};

#endif

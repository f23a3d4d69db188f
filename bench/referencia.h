// SPDX-License-Identifier: MIT
// The queue's heap written out inline: the module's own code, line for line,
// as a class that the compiler can inline into its caller. Its arrays are
// exactly the queue's after every call, ties included
// (tests/referencia_test.cpp). Set beside the module, the difference is what
// the calls through the handle cost. Other forms of the code are timed with
// scripts/bench --variante.
#ifndef BENCH_REFERENCIA_H
#define BENCH_REFERENCIA_H

#include <cstring>

class HeapReferencia {
public:
    struct Registro {
        char nome[30];
        int prio;
    };
    static constexpr int capacidade = 100;

    bool insere(const char *nome, int prio) {
        if (qtd_ == capacidade) return false;
        const char *fim =
            static_cast<const char *>(std::memchr(nome, '\0', sizeof(Registro::nome)));
        if (fim == nullptr) return false;
        int filho = qtd_;
        while (filho > 0) {
            const int pai = (filho - 1) / 2;
            if (dados_[pai].prio > prio) break;
            dados_[filho] = dados_[pai];
            filho = pai;
        }
        std::memcpy(dados_[filho].nome, nome, fim - nome + 1);
        dados_[filho].prio = prio;
        qtd_++;
        return true;
    }

    bool remove() {
        if (qtd_ == 0) return false;
        qtd_--;
        if (qtd_ == 0) return true;
        const Registro &temp = dados_[qtd_];
        int pai = 0;
        int filho = 1;
        while (filho < qtd_) {
            if (filho + 1 < qtd_) filho += dados_[filho + 1].prio > dados_[filho].prio;
            if (temp.prio >= dados_[filho].prio) break;
            dados_[pai] = dados_[filho];
            pai = filho;
            filho = 2 * pai + 1;
        }
        dados_[pai] = temp;
        return true;
    }

    bool consulta(char *nome) const {
        if (qtd_ == 0) return false;
        std::strcpy(nome, dados_[0].nome);
        return true;
    }

    bool consulta_prioridade(int *prio) const {
        if (qtd_ == 0) return false;
        *prio = dados_[0].prio;
        return true;
    }

    int tamanho() const { return qtd_; }
    const Registro &operator[](int i) const { return dados_[i]; }

private:
    int qtd_ = 0;
    Registro dados_[capacidade];
};

#endif

// SPDX-License-Identifier: MIT
// Test support: the listing of a queue, captured and read back.
#ifndef TESTES_LISTAGEM_H
#define TESTES_LISTAGEM_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "fluxo.h"

// The bytes that a listing operation writes for fp.
inline std::string escrito_por(int (*escreve)(const FilaPrio *, std::FILE *), const FilaPrio *fp) {
    Fluxo saida;
    escreve(fp, saida.get());
    return saida.texto();
}

// The heap array, by position, and the calling order, by rank.
inline std::string listagem(const FilaPrio *fp) { return escrito_por(escreve_FilaPrio, fp); }
inline std::string listagem_em_ordem(const FilaPrio *fp) {
    return escrito_por(escreveEmOrdem_FilaPrio, fp);
}

struct LinhaListagem {
    int posicao;
    int prio;
    std::string nome;
};

inline std::string linha_listagem(int posicao, int prio, const std::string &nome) {
    return std::to_string(posicao) + ") Prio: " + std::to_string(prio) + " \tNome: " + nome + "\n";
}

// The listing parsed line by line, or nothing if any line is not exactly
// in the listing's format. A name runs to the end of its line.
inline std::optional<std::vector<LinhaListagem>> le_listagem(const std::string &texto) {
    std::vector<LinhaListagem> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) return std::nullopt;
        const std::string linha = texto.substr(inicio, fim + 1 - inicio);
        LinhaListagem l{};
        int nome_em = -1;
        if (std::sscanf(linha.c_str(), "%d) Prio: %d \tNome: %n", &l.posicao, &l.prio, &nome_em) !=
                2 ||
            nome_em < 0)
            return std::nullopt;
        // scanf skips white space loosely; rebuilding the line keeps it exact.
        const std::size_t cabecalho = linha_listagem(l.posicao, l.prio, "").size() - 1;
        if (cabecalho >= linha.size()) return std::nullopt;
        l.nome = linha.substr(cabecalho, linha.size() - 1 - cabecalho);
        if (linha_listagem(l.posicao, l.prio, l.nome) != linha) return std::nullopt;
        linhas.push_back(l);
        inicio = fim + 1;
    }
    return linhas;
}

#endif

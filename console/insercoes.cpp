// SPDX-License-Identifier: MIT
#include "insercoes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comandos.h"
#include "faz_linha.h"
#include "gramatica.h"
#include "linhas.h"

std::vector<Paciente> arranjo_de(const FilaPrio *fp) {
    std::vector<Paciente> arranjo;
    char nome[TAMANHO_NOME_FILA];
    int prioridade;
    for (int k = 0; consultaPosicao_FilaPrio(fp, k, nome, &prioridade) == 1; k++)
        arranjo.push_back({prioridade, nome});
    return arranjo;
}

// An order of inserts that rebuilds the heap array a exactly, ties
// included, found by undoing inserts from the last. An insert ends on the
// path from the last position up to the root, having risen past parents
// of lower or equal priority and stopped under a greater one. Along that
// path priorities never grow, so the first entry on it with the last
// entry's priority can be the last one inserted: the entries below it on
// the path are all equal to it, and moving each of them back up one level
// leaves a heap again.
std::vector<Paciente> ordem_de_insercao(std::vector<Paciente> a) {
    std::vector<Paciente> ordem;
    while (!a.empty()) {
        std::vector<std::size_t> caminho;  // from the last position up to the root
        for (std::size_t k = a.size() - 1;; k = (k - 1) / 2) {
            caminho.push_back(k);
            if (k == 0) break;
        }
        std::size_t i = caminho.size() - 1;
        while (a[caminho[i]].prioridade != a.back().prioridade) i--;
        ordem.push_back(a[caminho[i]]);
        for (; i > 0; i--) a[caminho[i]] = a[caminho[i - 1]];
        a.pop_back();
    }
    return {ordem.rbegin(), ordem.rend()};
}

bool refaz(FilaPrio *fp, const std::vector<Paciente> &a) {
    while (remove_FilaPrio(fp) == 1) {
    }
    for (const Paciente &p : ordem_de_insercao(a)) {
        if (insere_FilaPrio(fp, p.nome.c_str(), p.prioridade) != 1) return false;
    }
    // The order assumes a heap: anything else comes back otherwise.
    return arranjo_de(fp) == a;
}

namespace {

// Reads texto's bytes as a storage would, from the start on.
class DoTexto {
public:
    explicit DoTexto(std::string_view texto) : texto_(texto) {}
    int operator()(char *destino, std::size_t n, std::size_t &lidos) {
        lidos = texto_.copy(destino, n);
        texto_.remove_prefix(lidos);
        return 0;
    }

private:
    std::string_view texto_;
};

}  // namespace

std::string diario_curto(const FilaPrio *fp) {
    const std::vector<Paciente> arranjo = arranjo_de(fp);
    Pedido insere;
    insere.forma = procura_comando("insere");
    std::string texto;
    for (const Paciente &p : ordem_de_insercao(arranjo)) {
        insere.prioridade = p.prioridade;
        insere.nome[p.nome.copy(insere.nome, sizeof insere.nome - 1)] = '\0';
        texto += canonica(insere);
    }
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> refeita(cria_FilaPrio(),
                                                                  &libera_FilaPrio);
    if (refeita == nullptr) return "";
    // A line refused leaves its patient out of the array rebuilt.
    EmBlocos fonte{DoTexto(texto)};
    percorre_linhas(
        fonte, [] { return true; },
        [&](const Linha &linha) {
            Pedido pedido;
            faz_linha(refeita.get(), linha.texto, linha.longa, Modo::reproducao, pedido, nullptr);
            return true;
        });
    return arranjo_de(refeita.get()) == arranjo ? texto : "";
}

// SPDX-License-Identifier: MIT
// Reads its input as the recipe for a script of console lines, mostly
// well-formed, with random words, numbers at and past the 32-bit limits,
// long and repeated names, control bytes, NUL bytes, long lines and every
// kind of line end, and runs the console's loop on it in this process.
//
// The script is then read again by a model written apart from the console:
// its grammar as regular expressions, its queue the plain swap-per-level
// queue of the tests. Exactly the lines the model rejects must be reported,
// each once, with its number; standard output must be what the model
// prints, listings and trees included; the status must say whether any
// line was refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "entrada.h"
#include "modelo.h"
#include "triagem.h"

namespace {

const char *const comandos[] = {"insere", "retira", "consulta", "busca",   "altera", "remove",
                                "lista",  "heap",   "arvore",   "tamanho", "ajuda",  "sai",
                                "INSERE", "insira", "#",        "#insere"};
const char *const brancos[] = {" ", "\t", "  ", " \t "};
const char *const prioridades[] = {"0",
                                   "1",
                                   "2",
                                   "-1",
                                   "+3",
                                   "007",
                                   "-0",
                                   "2147483647",
                                   "-2147483648",
                                   "2147483648",
                                   "-2147483649",
                                   "9999999999",
                                   "5x",
                                   "+",
                                   "-",
                                   "1e3",
                                   "00000000000000000000042",
                                   "99999999999999999999"};
const char *const nomes[] = {"Ana",
                             "Bia",
                             "Ana Maria",
                             "Zé",
                             "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                             "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                             "A\tB",
                             "A\x7f",
                             "\x01",
                             "#"};
const char *const fins[] = {"\n", "\n", "\n", "\r\n", "\r\r\n", "\r"};

// One line of the script, or several when raw bytes hold a line end.
std::string linha(Entrada &r) {
    std::string texto;
    auto branco = [&] {
        if (r.byte() % 8) texto += r.um_de(brancos);
    };
    const std::uint8_t tipo = r.byte() % 12;
    if (tipo < 7) {
        branco();
        texto += r.um_de(comandos);
        // The words a command may take, and now and then more or fewer.
        const int palavras = r.byte() % 4;
        if (palavras >= 1) texto += std::string(r.um_de(brancos)) + r.um_de(prioridades);
        if (palavras >= 2) texto += std::string(r.um_de(brancos)) + r.um_de(nomes);
        if (palavras >= 3) texto += std::string(r.um_de(brancos)) + r.um_de(nomes);
        branco();
    } else if (tipo == 7) {
        branco();
        texto += "# comment";
        if (r.byte() % 4 == 0) texto += '\0';
    } else if (tipo == 8) {
        branco();
    } else if (tipo < 11) {
        for (std::size_t n = r.byte() % 24; n > 0; n--) texto += static_cast<char>(r.byte());
    } else {
        texto += "#" + std::string(1020 + r.byte() % 8, 'x');
    }
    return texto + r.um_de(fins);
}

// The model's tree: the same picture, drawn from the model's array.
void arvore(const FilaModelo &m, int k, const std::string &prefixo, const std::string &ramo,
            const std::string &dos_filhos, std::string &saida) {
    const FilaModelo::Entrada *e = m.na_posicao(k);
    if (e == nullptr) return;
    saida += prefixo + ramo + "[" + std::to_string(k) + "] " + std::to_string(e->prio) + " " +
             e->nome + "\n";
    const bool direito = m.na_posicao(2 * k + 2) != nullptr;
    arvore(m, 2 * k + 1, dos_filhos, direito ? "├── " : "└── ",
           dos_filhos + (direito ? "│   " : "    "), saida);
    arvore(m, 2 * k + 2, dos_filhos, "└── ", dos_filhos + "    ", saida);
}

std::string entrada(int prio, const std::string &nome) {
    return "Prio: " + std::to_string(prio) + " \tNome: " + nome + "\n";
}

bool nome_valido(const std::string &nome) {
    static const std::regex valido("[^\\x00-\\x1f\\x7f]{1,29}");
    return std::regex_match(nome, valido);
}

std::optional<int> prioridade_valida(const std::string &texto) {
    static const std::regex forma("([+-]?)0*([0-9]+)");
    std::smatch m;
    if (!std::regex_match(texto, m, forma)) return std::nullopt;
    const std::string digitos = m[2];
    if (digitos.size() > 10) return std::nullopt;
    const long long valor = (m[1] == "-" ? -1 : 1) * std::stoll(digitos);
    if (valor < INT32_MIN || valor > INT32_MAX) return std::nullopt;
    return static_cast<int>(valor);
}

struct Esperado {
    std::string saida;
    std::vector<long> recusadas;
};

// The script read line by line by the model.
Esperado modela(const std::string &roteiro, const std::string &ajuda) {
    static const std::regex pulada("[ \\t]*(#[\\s\\S]*)?");
    static const std::regex comando("[ \\t]*([^ \\t]+)(?:[ \\t]+([\\s\\S]*?))?[ \\t]*");
    static const std::regex prioridade_e_nome("([^ \\t]+)(?:[ \\t]+([\\s\\S]*))?");
    Esperado e;
    FilaModelo fila;
    std::size_t inicio = 0;
    for (long numero = 1; inicio < roteiro.size(); numero++) {
        std::size_t fim = roteiro.find('\n', inicio);
        if (fim == std::string::npos) fim = roteiro.size();
        std::string texto = roteiro.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (!texto.empty() && texto.back() == '\r') texto.pop_back();

        bool aceita = texto.size() <= 1024 && texto.find('\0') == std::string::npos;
        std::smatch m;
        if (aceita && std::regex_match(texto, pulada)) continue;
        aceita = aceita && std::regex_match(texto, m, comando);
        const std::string verbo = aceita ? m[1].str() : "";
        const std::string resto = aceita ? m[2].str() : "";
        const bool sem_palavras = verbo == "retira" || verbo == "consulta" || verbo == "lista" ||
                                  verbo == "heap" || verbo == "arvore" || verbo == "tamanho" ||
                                  verbo == "ajuda" || verbo == "sai";
        std::string nome = resto;
        int prio = 0;
        if (sem_palavras) {
            aceita = aceita && resto.empty();
        } else if (verbo == "busca" || verbo == "remove") {
            aceita = aceita && nome_valido(nome);
        } else if (verbo == "insere" || verbo == "altera") {
            std::smatch partes;
            aceita = aceita && std::regex_match(resto, partes, prioridade_e_nome);
            const std::optional<int> p = aceita ? prioridade_valida(partes[1]) : std::nullopt;
            nome = aceita ? partes[2].str() : "";
            aceita = p && nome_valido(nome);
            prio = p.value_or(0);
        } else {
            aceita = false;
        }

        if (aceita) {
            if (verbo == "insere") {
                aceita = fila.insere(nome, prio);
            } else if (verbo == "retira") {
                const auto saiu = fila.retira();
                aceita = saiu.has_value();
                if (saiu) e.saida += entrada(saiu->prio, saiu->nome);
            } else if (verbo == "consulta") {
                aceita = fila.tamanho() > 0;
                if (aceita) e.saida += entrada(*fila.prioridade_frente(), *fila.frente());
            } else if (verbo == "busca") {
                const auto p = fila.prioridade_de(nome);
                aceita = p.has_value();
                if (p) e.saida += entrada(*p, nome);
            } else if (verbo == "altera") {
                aceita = fila.altera(nome, prio);
            } else if (verbo == "remove") {
                aceita = fila.remove_paciente(nome);
            } else if (verbo == "lista") {
                e.saida += fila.listagem_em_ordem();
            } else if (verbo == "heap") {
                e.saida += fila.listagem();
            } else if (verbo == "arvore") {
                arvore(fila, 0, "", "", "", e.saida);
            } else if (verbo == "tamanho") {
                e.saida += std::to_string(fila.tamanho()) + " of 100\n";
            } else if (verbo == "ajuda") {
                e.saida += ajuda;
            } else if (verbo == "sai") {
                break;
            }
        }
        if (!aceita) e.recusadas.push_back(numero);
    }
    return e;
}

struct Rodada {
    std::string saida, erros;
    int estado;
};

Rodada roda(const std::string &roteiro) {
    // fmemopen wants a buffer of at least one byte.
    std::string copia = roteiro.empty() ? std::string(1, '\0') : roteiro;
    std::FILE *entrada = fmemopen(copia.data(), roteiro.empty() ? 1 : roteiro.size(), "r");
    if (roteiro.empty() && entrada != nullptr) std::fgetc(entrada);  // at the end at once
    char *saida = nullptr, *erros = nullptr;
    std::size_t tamanho_saida = 0, tamanho_erros = 0;
    std::FILE *fluxo_saida = open_memstream(&saida, &tamanho_saida);
    std::FILE *fluxo_erros = open_memstream(&erros, &tamanho_erros);
    CONFERE(entrada != nullptr && fluxo_saida != nullptr && fluxo_erros != nullptr);
    Rodada r;
    r.estado = roda_triagem(entrada, fluxo_saida, fluxo_erros, false, "the script");
    std::fclose(entrada);
    std::fclose(fluxo_saida);
    std::fclose(fluxo_erros);
    r.saida.assign(saida, tamanho_saida);
    r.erros.assign(erros, tamanho_erros);
    std::free(saida);
    std::free(erros);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    static const std::string ajuda = roda("ajuda\n").saida;
    Entrada receita(dados, tamanho);
    std::string roteiro;
    while (!receita.vazia()) roteiro += linha(receita);
    // Now and then the last line has no end.
    if (!roteiro.empty() && tamanho % 3 == 0 && roteiro.back() == '\n') roteiro.pop_back();

    const Rodada r = roda(roteiro);
    const Esperado e = modela(roteiro, ajuda);
    CONFERE(r.saida == e.saida);

    // One line on standard error per refused line, in order, each naming it.
    static const std::regex recusa("fila_triagem: line ([0-9]+): [^\\n]+");
    std::vector<long> relatadas;
    std::size_t inicio = 0;
    while (inicio < r.erros.size()) {
        const std::size_t fim = r.erros.find('\n', inicio);
        CONFERE(fim != std::string::npos);
        std::smatch m;
        const std::string texto = r.erros.substr(inicio, fim - inicio);
        CONFERE(std::regex_match(texto, m, recusa));
        relatadas.push_back(std::stol(m[1]));
        inicio = fim + 1;
    }
    CONFERE(relatadas == e.recusadas);
    CONFERE(r.estado == (e.recusadas.empty() ? 0 : 1));
    return 0;
}

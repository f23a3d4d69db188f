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
//
// The script is also run on a journal whose power is cut at a point drawn
// from the input, and the console restarted on what survived; the lines
// come one at a time or in batches, and the journal is rewritten.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "comandos.h"
#include "corte.h"
#include "entrada.h"
#include "fluxo.h"
#include "linhas.h"
#include "modelo.h"
#include "roteiro.h"
#include "triagem.h"

namespace {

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

// The code point of the well-formed UTF-8 character at nome[i], with its
// length, or nothing: a lead byte's count of ones gives the length, and the
// value must need that length and be a scalar value.
std::optional<std::pair<char32_t, std::size_t>> utf8(const std::string &nome, std::size_t i) {
    const auto lider = static_cast<unsigned char>(nome[i]);
    std::size_t n = 0;
    while (n < 8 && (lider & (0x80u >> n))) n++;
    if (n == 0) return std::make_pair(char32_t{lider}, std::size_t{1});
    if (n < 2 || n > 4 || i + n > nome.size()) return std::nullopt;
    char32_t valor = lider & (0x7fu >> n);
    for (std::size_t k = 1; k < n; k++) {
        const auto byte = static_cast<unsigned char>(nome[i + k]);
        if ((byte & 0xc0) != 0x80) return std::nullopt;
        valor = valor << 6 | (byte & 0x3f);
    }
    const char32_t menor[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valor < menor[n] || valor > 0x10ffff || (valor >= 0xd800 && valor <= 0xdfff))
        return std::nullopt;
    return std::make_pair(valor, n);
}

// 1 to 29 bytes, none of them C0 or DEL, and no C1 control: U+0080 to
// U+009F in UTF-8, or a byte from 80 to 9F outside well-formed UTF-8.
bool nome_valido(const std::string &nome) {
    if (nome.empty() || nome.size() > 29) return false;
    for (std::size_t i = 0; i < nome.size();) {
        const auto caractere = utf8(nome, i);
        const char32_t valor = caractere ? caractere->first : static_cast<unsigned char>(nome[i]);
        if (valor < 0x20 || (valor >= 0x7f && valor <= 0x9f)) return false;
        i += caractere ? caractere->second : 1;
    }
    return true;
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

// What a line's words were read into, and where the model's command puts
// what it does.
struct Vez {
    FilaModelo &fila;
    std::string &saida;
    const std::string &ajuda;
    std::string nome;
    int prio = 0;
    bool fim = false;
};

// The model of each command, written apart from the console's table: the
// words it takes, and what it does; false when the line is refused.
enum class Leva { nada, nome, prioridade_e_nome };
struct Modelado {
    Leva leva;
    bool (*faz)(Vez &v);
};

const std::map<std::string, Modelado> &modelos() {
    static const std::map<std::string, Modelado> m = {
        {"insere", {Leva::prioridade_e_nome, [](Vez &v) { return v.fila.insere(v.nome, v.prio); }}},
        {"retira",
         {Leva::nada,
          [](Vez &v) {
              const auto saiu = v.fila.retira();
              if (saiu) v.saida += entrada(saiu->prio, saiu->nome);
              return saiu.has_value();
          }}},
        {"consulta",
         {Leva::nada,
          [](Vez &v) {
              if (v.fila.tamanho() == 0) return false;
              v.saida += entrada(*v.fila.prioridade_frente(), *v.fila.frente());
              return true;
          }}},
        {"busca",
         {Leva::nome,
          [](Vez &v) {
              const auto p = v.fila.prioridade_de(v.nome);
              if (p) v.saida += entrada(*p, v.nome);
              return p.has_value();
          }}},
        {"altera", {Leva::prioridade_e_nome, [](Vez &v) { return v.fila.altera(v.nome, v.prio); }}},
        {"remove", {Leva::nome, [](Vez &v) { return v.fila.remove_paciente(v.nome); }}},
        {"lista",
         {Leva::nada,
          [](Vez &v) {
              v.saida += v.fila.listagem_em_ordem();
              return true;
          }}},
        {"heap",
         {Leva::nada,
          [](Vez &v) {
              v.saida += v.fila.listagem();
              return true;
          }}},
        {"arvore",
         {Leva::nada,
          [](Vez &v) {
              arvore(v.fila, 0, "", "", "", v.saida);
              return true;
          }}},
        {"tamanho",
         {Leva::nada,
          [](Vez &v) {
              v.saida += std::to_string(v.fila.tamanho()) + " of 100\n";
              return true;
          }}},
        {"ajuda",
         {Leva::nada,
          [](Vez &v) {
              v.saida += v.ajuda;
              return true;
          }}},
        // The fuzzer's console keeps no base, and so has no calls to list.
        {"chamadas", {Leva::nada, [](Vez &) { return false; }}},
        {"sai",
         {Leva::nada,
          [](Vez &v) {
              v.fim = true;
              return true;
          }}},
    };
    return m;
}

// The model knows every command of the console's table, and no other.
bool modela_cada_comando() {
    std::size_t comandos = 0;
    for (const Comando &c : tabela_de_comandos()) {
        comandos++;
        if (modelos().count(std::string(c.palavra)) == 0) {
            std::fprintf(stderr, "the model has no command '%.*s'\n",
                         static_cast<int>(c.palavra.size()), c.palavra.data());
            return false;
        }
    }
    return comandos == modelos().size();
}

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

        bool aceita = texto.size() <= maior_linha && texto.find('\0') == std::string::npos;
        std::smatch m;
        if (aceita && std::regex_match(texto, pulada)) continue;
        aceita = aceita && std::regex_match(texto, m, comando);
        const auto modelo = aceita ? modelos().find(m[1].str()) : modelos().end();
        aceita = modelo != modelos().end();
        const std::string resto = aceita ? m[2].str() : "";
        Vez vez{fila, e.saida, ajuda, resto};
        const Leva leva = aceita ? modelo->second.leva : Leva::nada;
        if (aceita && leva == Leva::nada) {
            aceita = resto.empty();
        } else if (aceita && leva == Leva::nome) {
            aceita = nome_valido(vez.nome);
        } else if (aceita) {
            std::smatch partes;
            aceita = std::regex_match(resto, partes, prioridade_e_nome);
            const std::optional<int> p = aceita ? prioridade_valida(partes[1]) : std::nullopt;
            vez.nome = aceita ? partes[2].str() : "";
            aceita = p && nome_valido(vez.nome);
            vez.prio = p.value_or(0);
        }
        if (aceita) aceita = modelo->second.faz(vez);
        if (!aceita) e.recusadas.push_back(numero);
        if (vez.fim) break;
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
    CONFERE(entrada != nullptr);
    Fluxo saida, erros;
    Rodada r;
    r.estado = roda_triagem(entrada, saida.get(), erros.get(), false, "the script");
    std::fclose(entrada);
    r.saida = saida.texto();
    r.erros = erros.texto();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    static const std::string ajuda = roda("ajuda\n").saida;
    static const bool completo = modela_cada_comando();
    CONFERE(completo);
    Entrada receita(dados, tamanho);
    std::string roteiro;
    while (!receita.vazia()) switch (receita.byte() % 8) {
            case 0:
            case 1:
                roteiro += roteiro::mudanca(receita);
                break;
            case 2:
                roteiro += roteiro::linha_bem_formada(receita);
                break;
            default:
                roteiro += roteiro::linha(receita);
        }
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

    // The same script kept in a journal whose power goes at an operation
    // drawn from the input: a restart must give the acknowledged queue plus
    // a prefix of the batch in flight. The lines come one at a time or all
    // at once, and the journal is rewritten early or at its usual length.
    const std::vector<LinhaLida> linhas = linhas_de(roteiro);
    const std::vector<std::string> heaps = heaps_de(linhas);
    std::mt19937 sorte(static_cast<std::mt19937::result_type>(tamanho));
    const Conduta conduta{tamanho % 2 == 0, tamanho % 4 < 2 ? 0 : folga_do_diario};
    long operacoes = 0;
    std::string falha = confere_corte(linhas, heaps, -1, sorte, conduta, &operacoes);
    if (falha.empty() && tamanho > 0)
        falha = confere_corte(linhas, heaps, dados[tamanho - 1] % (operacoes + 1), sorte, conduta);
    if (!falha.empty()) std::fprintf(stderr, "%s\n", falha.c_str());
    CONFERE(falha.empty());
    return 0;
}

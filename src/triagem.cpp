// SPDX-License-Identifier: MIT
#include "triagem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Longer lines are refused; their excess is read and dropped, so memory
// stays bounded whatever comes in.
constexpr std::size_t maior_linha = 1024;

enum class Verbo {
    insere,
    retira,
    consulta,
    busca,
    altera,
    remove,
    lista,
    heap,
    arvore,
    tamanho,
    ajuda,
    sai
};
enum class Argumentos { nenhum, nome, prioridade_e_nome };

struct Comando {
    std::string_view palavra;
    Verbo verbo;
    Argumentos argumentos;
    const char *uso;
    const char *faz;
};

constexpr Comando comandos[] = {
    {"insere", Verbo::insere, Argumentos::prioridade_e_nome, "insere PRIORIDADE NOME",
     "adds a patient"},
    {"retira", Verbo::retira, Argumentos::nenhum, "retira", "removes the front and prints it"},
    {"consulta", Verbo::consulta, Argumentos::nenhum, "consulta", "prints the front"},
    {"busca", Verbo::busca, Argumentos::nome, "busca NOME", "prints the patient's priority"},
    {"altera", Verbo::altera, Argumentos::prioridade_e_nome, "altera PRIORIDADE NOME",
     "changes the patient's priority"},
    {"remove", Verbo::remove, Argumentos::nome, "remove NOME", "takes the patient out"},
    {"lista", Verbo::lista, Argumentos::nenhum, "lista", "the calling order"},
    {"heap", Verbo::heap, Argumentos::nenhum, "heap", "the heap array"},
    {"arvore", Verbo::arvore, Argumentos::nenhum, "arvore", "the heap drawn as a tree"},
    {"tamanho", Verbo::tamanho, Argumentos::nenhum, "tamanho", "how many are waiting, of 100"},
    {"ajuda", Verbo::ajuda, Argumentos::nenhum, "ajuda", "this list"},
    {"sai", Verbo::sai, Argumentos::nenhum, "sai", "ends"},
};

bool branco(char c) { return c == ' ' || c == '\t'; }
bool controle(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

std::string_view apara(std::string_view texto) {
    while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
    return texto;
}

// The first word of texto, which is left holding what follows it.
std::string_view primeira_palavra(std::string_view &texto) {
    std::size_t inicio = 0;
    while (inicio < texto.size() && branco(texto[inicio])) inicio++;
    std::size_t fim = inicio;
    while (fim < texto.size() && !branco(texto[fim])) fim++;
    const std::string_view palavra = texto.substr(inicio, fim - inicio);
    texto.remove_prefix(fim);
    return palavra;
}

// [+-]?[0-9]+ within the signed 32-bit range; the reason it is not, or "".
std::string le_prioridade(std::string_view palavra, int &prioridade) {
    std::size_t i = 0;
    const bool negativa = !palavra.empty() && palavra[0] == '-';
    if (!palavra.empty() && (palavra[0] == '+' || palavra[0] == '-')) i++;
    if (i == palavra.size()) return "priority " + cita(palavra) + " is not a whole number";
    // Leading zeros are allowed, so the digits may be many: the value stops
    // growing once it is out of range, and the form is still checked to the end.
    std::int64_t valor = 0;
    for (; i < palavra.size(); i++) {
        if (palavra[i] < '0' || palavra[i] > '9')
            return "priority " + cita(palavra) + " is not a whole number";
        if (valor <= INT32_MAX) valor = valor * 10 + (palavra[i] - '0');
    }
    if (negativa) valor = -valor;
    if (valor < INT32_MIN || valor > INT32_MAX)
        return "priority " + cita(palavra) + " is out of range (-2147483648 to 2147483647)";
    prioridade = static_cast<int>(valor);
    return "";
}

// Whatever is met first reading the name from the left.
const char *problema_do_nome(std::string_view nome) {
    if (nome.empty()) return "missing name";
    for (std::size_t i = 0; i < nome.size(); i++) {
        if (i == TAMANHO_NOME_FILA - 1) return "name longer than 29 bytes";
        if (controle(nome[i])) return "name holds a control character";
    }
    return nullptr;
}

// A write error shows in the check made after every line.
void escreve_entrada(std::FILE *saida, int prioridade, const char *nome) {
    std::fprintf(saida, "Prio: %d \tNome: %s\n", prioridade, nome);
}

bool desenha(const FilaPrio *fp, int k, const std::string &prefixo, const char *ramo,
             const std::string &dos_filhos, std::FILE *saida) {
    char nome[TAMANHO_NOME_FILA];
    int prioridade;
    if (consultaPosicao_FilaPrio(fp, k, nome, &prioridade) != 1) return true;
    if (std::fprintf(saida, "%s%s[%d] %d %s\n", prefixo.c_str(), ramo, k, prioridade, nome) < 0)
        return false;
    const int esquerdo = 2 * k + 1, direito = 2 * k + 2;
    const bool tem_direito = consultaPosicao_FilaPrio(fp, direito, nullptr, nullptr) == 1;
    if (!desenha(fp, esquerdo, dos_filhos, tem_direito ? "├── " : "└── ",
                 dos_filhos + (tem_direito ? "│   " : "    "), saida))
        return false;
    return desenha(fp, direito, dos_filhos, "└── ", dos_filhos + "    ", saida);
}

// A line read as a command: which one, and its words.
struct Pedido {
    const Comando *comando = nullptr;  // none for a blank or comment line
    int prioridade = 0;
    char nome[TAMANHO_NOME_FILA] = "";
};

// Reads linha into pedido; "" when it is well formed, else why it is not.
std::string interpreta(std::string_view linha, Pedido &pedido) {
    if (std::memchr(linha.data(), '\0', linha.size()) != nullptr) return "line holds a NUL byte";
    std::string_view resto = linha;
    const std::string_view palavra = primeira_palavra(resto);
    if (palavra.empty() || palavra[0] == '#') return "";

    for (const Comando &c : comandos) {
        if (c.palavra == palavra) pedido.comando = &c;
    }
    if (pedido.comando == nullptr) return "unknown command " + cita(palavra) + "; ajuda lists them";

    const Argumentos argumentos = pedido.comando->argumentos;
    if (argumentos == Argumentos::nenhum && !apara(resto).empty())
        return cita(palavra) + " takes no words after it";
    if (argumentos == Argumentos::prioridade_e_nome) {
        const std::string_view texto = primeira_palavra(resto);
        if (texto.empty()) return "missing priority";
        std::string recusa = le_prioridade(texto, pedido.prioridade);
        if (!recusa.empty()) return recusa;
    }
    if (argumentos != Argumentos::nenhum) {
        const std::string_view texto = apara(resto);
        if (const char *problema = problema_do_nome(texto)) return problema;
        std::memcpy(pedido.nome, texto.data(), texto.size());
        pedido.nome[texto.size()] = '\0';
    }
    return "";
}

// What a command came to: "" when carried out, else why it was refused.
struct Resultado {
    std::string recusa;
    bool sai = false;
};

Resultado executa(FilaPrio *fp, Pedido &p, std::FILE *saida) {
    // The name passed every check of interpreta, so it is shown as it is.
    auto ausente = [&] {
        return Resultado{"no patient named '" + std::string(p.nome) + "' is waiting"};
    };
    switch (p.comando->verbo) {
        case Verbo::insere:
            if (insere_FilaPrio(fp, p.nome, p.prioridade) != 1)
                return {"the queue is full (100 patients)"};
            break;
        case Verbo::retira:
            if (retira_FilaPrio(fp, p.nome, &p.prioridade) != 1) return {"the queue is empty"};
            escreve_entrada(saida, p.prioridade, p.nome);
            break;
        case Verbo::consulta:
            if (consultaPosicao_FilaPrio(fp, 0, p.nome, &p.prioridade) != 1)
                return {"the queue is empty"};
            escreve_entrada(saida, p.prioridade, p.nome);
            break;
        case Verbo::busca:
            if (consultaPaciente_FilaPrio(fp, p.nome, &p.prioridade) != 1) return ausente();
            escreve_entrada(saida, p.prioridade, p.nome);
            break;
        case Verbo::altera:
            if (alteraPrioridade_FilaPrio(fp, p.nome, p.prioridade) != 1) return ausente();
            break;
        case Verbo::remove:
            if (removePaciente_FilaPrio(fp, p.nome) != 1) return ausente();
            break;
        case Verbo::lista:
            escreveEmOrdem_FilaPrio(fp, saida);
            break;
        case Verbo::heap:
            escreve_FilaPrio(fp, saida);
            break;
        case Verbo::arvore:
            escreve_arvore(fp, saida);
            break;
        case Verbo::tamanho:
            std::fprintf(saida, "%d of %d\n", tamanho_FilaPrio(fp), CAPACIDADE_FILA);
            break;
        case Verbo::ajuda:
            for (const Comando &c : comandos) std::fprintf(saida, "%-24s%s\n", c.uso, c.faz);
            break;
        case Verbo::sai:
            return {"", true};
    }
    return {};
}

// A line, from its bytes to its result.
Resultado trata(FilaPrio *fp, std::string_view linha, bool longa, std::FILE *saida) {
    if (longa) return {"line longer than 1024 bytes"};
    Pedido pedido;
    std::string recusa = interpreta(linha, pedido);
    if (!recusa.empty()) return {recusa};
    if (pedido.comando == nullptr) return {};
    return executa(fp, pedido, saida);
}

enum class Lido { linha, fim, erro };

// Reads one line, without its end (LF, or CR LF), into buffer; a line
// longer than maior_linha is marked long and its content dropped.
Lido le_linha(std::FILE *entrada, char (&buffer)[maior_linha + 1], std::string_view &linha,
              bool &longa) {
    std::size_t n = 0;
    bool algum = false;
    char ultimo = '\0';
    int c;
    while ((c = std::getc(entrada)) != EOF) {
        algum = true;
        if (c == '\n') break;
        // One byte more than the limit is kept: it may be the CR to drop.
        // The count stops one further, which is long even without that CR.
        if (n < sizeof buffer) buffer[n] = static_cast<char>(c);
        if (n < maior_linha + 2) n++;
        ultimo = static_cast<char>(c);
    }
    if (c == EOF && std::ferror(entrada)) return Lido::erro;
    if (!algum) return Lido::fim;
    if (n > 0 && ultimo == '\r') n--;
    longa = n > maior_linha;
    linha = std::string_view(buffer, longa ? 0 : n);
    return Lido::linha;
}

}  // namespace

std::string cita(std::string_view palavra) {
    std::string texto = "'";
    for (char c : palavra) {
        if (controle(c)) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            texto += escape;
        } else {
            texto += c;
        }
    }
    return texto + "'";
}

bool escreve_arvore(const FilaPrio *fp, std::FILE *saida) {
    return desenha(fp, 0, "", "", "", saida);
}

int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem) {
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    if (fila == nullptr) {
        std::fprintf(erros, "fila_triagem: cannot create the queue: %s\n", std::strerror(ENOMEM));
        return 1;
    }
    if (interativo)
        std::fprintf(erros,
                     "fila_triagem: a waiting room of up to %d patients; ajuda lists the "
                     "commands\n",
                     CAPACIDADE_FILA);

    char buffer[maior_linha + 1];
    bool recusou = false;
    for (long numero = 1;; numero++) {
        if (interativo) std::fputs("> ", erros);
        std::string_view linha;
        bool longa = false;
        errno = 0;
        const Lido lido = le_linha(entrada, buffer, linha, longa);
        if (lido == Lido::erro) {
            const int erro = errno != 0 ? errno : EIO;
            std::fflush(saida);
            std::fprintf(erros, "fila_triagem: cannot read %s: %s\n", origem, std::strerror(erro));
            return 2;
        }
        if (lido == Lido::fim) {
            // The prompt is left on its line: end it, so a shell's starts afresh.
            if (interativo) std::fputs("\n", erros);
            break;
        }

        errno = 0;
        const Resultado resultado = trata(fila.get(), linha, longa, saida);
        if (!resultado.recusa.empty()) {
            recusou = true;
            std::fprintf(erros, "fila_triagem: line %ld: %s\n", numero, resultado.recusa.c_str());
        }
        // Flushed after every line, so that results and refusals keep their
        // order when both streams go to one file, and a failed write is
        // seen at the command that made it.
        if (std::fflush(saida) != 0 || std::ferror(saida)) {
            const int erro = errno != 0 ? errno : EIO;
            std::fprintf(erros, "fila_triagem: cannot write the output: %s\n", std::strerror(erro));
            return 1;
        }
        if (resultado.sai) break;
    }
    return recusou ? 1 : 0;
}

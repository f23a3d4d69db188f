// SPDX-License-Identifier: MIT
#include "triagem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

bool muda(Verbo verbo) {
    return verbo == Verbo::insere || verbo == Verbo::retira || verbo == Verbo::altera ||
           verbo == Verbo::remove;
}

bool branco(char c) { return c == ' ' || c == '\t'; }

// One character of a text read as UTF-8, where it is well formed, and
// otherwise as one byte of Latin-1, as an 8-bit terminal would take it.
// A control is C0, DEL or C1 (U+0080 to U+009F), each of which can steer
// a terminal of one kind or the other.
struct Caractere {
    std::size_t bytes;
    bool controle;
};

// The length of the well-formed UTF-8 sequence at texto[i], or 0.
std::size_t utf8_em(std::string_view texto, std::size_t i) {
    auto byte = [&](std::size_t k) {
        return k < texto.size() ? static_cast<unsigned char>(texto[k]) : 0u;
    };
    const unsigned primeiro = byte(i);
    if (primeiro < 0x80) return 1;
    // The second byte's range is narrower after some leads: no overlong
    // form, no surrogate, nothing past U+10FFFF.
    std::size_t n = 0;
    unsigned menor = 0x80, maior = 0xBF;
    if (primeiro >= 0xC2 && primeiro <= 0xDF) {
        n = 2;
    } else if (primeiro >= 0xE0 && primeiro <= 0xEF) {
        n = 3;
        if (primeiro == 0xE0) menor = 0xA0;
        if (primeiro == 0xED) maior = 0x9F;
    } else if (primeiro >= 0xF0 && primeiro <= 0xF4) {
        n = 4;
        if (primeiro == 0xF0) menor = 0x90;
        if (primeiro == 0xF4) maior = 0x8F;
    } else {
        return 0;
    }
    if (byte(i + 1) < menor || byte(i + 1) > maior) return 0;
    for (std::size_t k = 2; k < n; k++) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return n;
}

Caractere caractere_em(std::string_view texto, std::size_t i) {
    const auto byte = static_cast<unsigned char>(texto[i]);
    if (const std::size_t n = utf8_em(texto, i); n > 0) {
        const bool c1 = n == 2 && byte == 0xC2 && static_cast<unsigned char>(texto[i + 1]) <= 0x9F;
        return {n, byte < 32 || byte == 127 || c1};
    }
    return {1, byte >= 0x80 && byte <= 0x9F};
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
    // growing once it is past the magnitude of both limits, and the form is
    // still checked to the end.
    constexpr std::int64_t alem = std::int64_t{INT32_MAX} + 1;
    std::int64_t valor = 0;
    for (; i < palavra.size(); i++) {
        if (palavra[i] < '0' || palavra[i] > '9')
            return "priority " + cita(palavra) + " is not a whole number";
        if (valor <= alem) valor = valor * 10 + (palavra[i] - '0');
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
    for (std::size_t i = 0; i < nome.size();) {
        if (i >= TAMANHO_NOME_FILA - 1) return "name longer than 29 bytes";
        const Caractere c = caractere_em(nome, i);
        if (c.controle) return "name holds a control character";
        i += c.bytes;
    }
    // The last character may run past the limit.
    if (nome.size() > TAMANHO_NOME_FILA - 1) return "name longer than 29 bytes";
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

// What is wrong with a line as a whole, before its words are read, or "".
std::string problema_da_linha(std::string_view linha, bool longa) {
    if (longa) return "line longer than 1024 bytes";
    if (std::memchr(linha.data(), '\0', linha.size()) != nullptr) return "line holds a NUL byte";
    return "";
}

// Reads linha into pedido; "" when it is well formed, else why it is not.
std::string interpreta(std::string_view linha, Pedido &pedido) {
    std::string_view resto = linha;
    const std::string_view palavra = primeira_palavra(resto);
    if (palavra.empty() || palavra[0] == '#') return "";

    for (const Comando &c : comandos) {
        if (c.palavra == palavra) pedido.comando = &c;
    }
    if (pedido.comando == nullptr) return "unknown command " + cita(palavra) + "; ajuda lists them";

    const Argumentos argumentos = pedido.comando->argumentos;
    if (argumentos == Argumentos::nenhum && !apara(resto).empty())
        return cita(palavra) + " takes no words after it: " + cita(apara(resto));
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

// The command as the journal keeps it: one space between words, the
// priority in plain decimal, the name as stored.
std::string canonica(const Pedido &p) {
    const std::string palavra(p.comando->palavra);
    switch (p.comando->argumentos) {
        case Argumentos::nenhum:
            return palavra + "\n";
        case Argumentos::nome:
            return palavra + " " + p.nome + "\n";
        case Argumentos::prioridade_e_nome:
            break;
    }
    return palavra + " " + std::to_string(p.prioridade) + " " + p.nome + "\n";
}

// What a command came to.
struct Resultado {
    std::string recusa;   // "" when carried out
    bool sai = false;     // "sai": no more lines
    bool mudou = false;   // the queue changed
    bool mostra = false;  // the entry in the request is its result, still to print
};

// Listings are written at once; a change is made in the queue, and its
// result, if it has one, is left in p to print once the change is kept.
Resultado executa(FilaPrio *fp, Pedido &p, std::FILE *saida) {
    // The name passed every check of interpreta.
    auto ausente = [&] { return Resultado{"no patient named " + cita(p.nome) + " is waiting"}; };
    switch (p.comando->verbo) {
        case Verbo::insere:
            if (insere_FilaPrio(fp, p.nome, p.prioridade) != 1)
                return {"the queue is full (100 patients)"};
            return {"", false, true};
        case Verbo::retira:
            if (retira_FilaPrio(fp, p.nome, &p.prioridade) != 1) return {"the queue is empty"};
            return {"", false, true, true};
        case Verbo::consulta:
            if (consultaPosicao_FilaPrio(fp, 0, p.nome, &p.prioridade) != 1)
                return {"the queue is empty"};
            return {"", false, false, true};
        case Verbo::busca:
            if (consultaPaciente_FilaPrio(fp, p.nome, &p.prioridade) != 1) return ausente();
            return {"", false, false, true};
        case Verbo::altera: {
            // The same priority again changes nothing, and is not kept.
            int antes;
            if (consultaPaciente_FilaPrio(fp, p.nome, &antes) != 1) return ausente();
            alteraPrioridade_FilaPrio(fp, p.nome, p.prioridade);
            return {"", false, antes != p.prioridade};
        }
        case Verbo::remove:
            if (removePaciente_FilaPrio(fp, p.nome) != 1) return ausente();
            return {"", false, true};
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

// A line as read: its text without its end, unless it was too long to keep.
struct Linha {
    std::string_view texto;
    bool longa = false;       // longer than maior_linha; texto is then empty
    bool com_fim = false;     // ended by LF, not by the end of input
    std::uint64_t bytes = 0;  // read, its end included
};

enum class Lido { linha, fim, erro };

// Reads one line from proxima, a source of bytes that gives EOF at its end
// or on an error, into buffer. The line's end (LF, or CR LF) is dropped; a
// line longer than maior_linha is marked long and its content dropped.
template <class Fonte>
Lido le_linha(Fonte &proxima, char (&buffer)[maior_linha + 1], Linha &linha) {
    std::size_t n = 0;
    char ultimo = '\0';
    int c;
    while ((c = proxima()) != EOF) {
        linha.bytes++;
        if (c == '\n') break;
        // One byte more than the limit is kept: it may be the CR to drop.
        // The count stops one further, which is long even without that CR.
        if (n < sizeof buffer) buffer[n] = static_cast<char>(c);
        if (n < maior_linha + 2) n++;
        ultimo = static_cast<char>(c);
    }
    if (c == EOF && proxima.falhou()) return Lido::erro;
    if (linha.bytes == 0) return Lido::fim;
    linha.com_fim = c == '\n';
    if (n > 0 && ultimo == '\r') n--;
    linha.longa = n > maior_linha;
    linha.texto = std::string_view(buffer, linha.longa ? 0 : n);
    return Lido::linha;
}

struct DoArquivo {
    std::FILE *arquivo;
    int operator()() { return std::getc(arquivo); }
    bool falhou() const { return std::ferror(arquivo) != 0; }
};

// The journal read in blocks through its storage.
class DoDiario {
public:
    explicit DoDiario(Armazem &armazem) : armazem_(armazem), bloco_(1 << 16) {}
    int operator()() {
        if (posicao_ == fim_) {
            if (erro_ != 0) return EOF;
            erro_ = armazem_.le(bloco_.data(), bloco_.size(), fim_);
            posicao_ = 0;
            if (erro_ != 0 || fim_ == 0) {
                fim_ = 0;
                return EOF;
            }
        }
        return static_cast<unsigned char>(bloco_[posicao_++]);
    }
    bool falhou() const { return erro_ != 0; }
    int erro() const { return erro_; }

private:
    Armazem &armazem_;
    std::vector<char> bloco_;
    std::size_t posicao_ = 0, fim_ = 0;
    int erro_ = 0;
};

const char *plural(std::uint64_t n, const char *um, const char *varios) {
    return n == 1 ? um : varios;
}

}  // namespace

std::string cita(std::string_view palavra) {
    std::string texto = "'";
    for (std::size_t i = 0; i < palavra.size();) {
        const Caractere c = caractere_em(palavra, i);
        for (std::size_t k = i; k < i + c.bytes; k++) {
            if (c.controle) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X",
                              static_cast<unsigned char>(palavra[k]));
                texto += escape;
            } else {
                if (palavra[k] == '\'' || palavra[k] == '\\') texto += '\\';
                texto += palavra[k];
            }
        }
        i += c.bytes;
    }
    return texto + "'";
}

bool escreve_arvore(const FilaPrio *fp, std::FILE *saida) {
    return desenha(fp, 0, "", "", "", saida);
}

Triagem::Triagem(std::FILE *saida, std::FILE *erros, std::uint64_t numero)
    : fila_(cria_FilaPrio(), &libera_FilaPrio), saida_(saida), erros_(erros), numero_(numero) {}

bool Triagem::usa_diario(Armazem &armazem, const std::string &nome) {
    const std::string citado = cita(nome);
    const int tranca = armazem.tranca();
    if (tranca == EWOULDBLOCK || tranca == EAGAIN) {
        std::fprintf(erros_, "fila_triagem: journal %s is in use by another console\n",
                     citado.c_str());
        return false;
    }
    if (tranca != 0) {
        std::fprintf(erros_, "fila_triagem: cannot lock the journal %s: %s\n", citado.c_str(),
                     std::strerror(tranca));
        return false;
    }

    // The same interpreter as for any script, on the journal's lines, with
    // only changes allowed: a journal holds nothing else.
    DoDiario fonte(armazem);
    char buffer[maior_linha + 1];
    std::uint64_t numero = 0, mudancas = 0, guardado = 0;
    std::string ultima, chamado;
    for (;;) {
        Linha linha;
        const Lido lido = le_linha(fonte, buffer, linha);
        if (lido == Lido::erro) {
            std::fprintf(erros_, "fila_triagem: cannot read the journal %s: %s\n", citado.c_str(),
                         std::strerror(fonte.erro()));
            return false;
        }
        if (lido == Lido::fim) break;
        numero++;
        std::string recusa = problema_da_linha(linha.texto, linha.longa);
        if (recusa.empty() && !linha.com_fim) {
            // A crash in the middle of a write: that change was never acknowledged.
            int erro = armazem.corta(guardado);
            if (erro == 0) erro = armazem.sincroniza();
            if (erro != 0) {
                std::fprintf(erros_, "fila_triagem: cannot cut the journal %s: %s\n",
                             citado.c_str(), std::strerror(erro));
                return false;
            }
            std::fprintf(erros_,
                         "fila_triagem: journal %s: line %llu has no line end, as a crash "
                         "leaves it: its %llu bytes were cut off\n",
                         citado.c_str(), static_cast<unsigned long long>(numero),
                         static_cast<unsigned long long>(linha.bytes));
            break;
        }
        Pedido pedido;
        if (recusa.empty()) recusa = interpreta(linha.texto, pedido);
        if (recusa.empty() && (pedido.comando == nullptr || !muda(pedido.comando->verbo)))
            recusa = "not a change to the queue";
        if (recusa.empty()) recusa = executa(fila_.get(), pedido, nullptr).recusa;
        if (!recusa.empty()) {
            std::fprintf(erros_,
                         "fila_triagem: journal %s: line %llu: %s; damaged, or not a journal: "
                         "left as it is\n",
                         citado.c_str(), static_cast<unsigned long long>(numero), recusa.c_str());
            return false;
        }
        guardado += linha.bytes;
        mudancas++;
        ultima = canonica(pedido);
        ultima.pop_back();
        chamado.clear();
        if (pedido.comando->verbo == Verbo::retira)
            chamado = ", which called " + cita(pedido.nome) + " (priority " +
                      std::to_string(pedido.prioridade) + ")";
    }
    diario_ = &armazem;
    nome_diario_ = citado;
    tamanho_diario_ = guardado;
    if (mudancas > 0) {
        const int esperam = tamanho_FilaPrio(fila_.get());
        std::fprintf(erros_,
                     "fila_triagem: journal %s: %llu %s replayed, %d %s waiting; the last: %s%s\n",
                     citado.c_str(), static_cast<unsigned long long>(mudancas),
                     plural(mudancas, "change", "changes"), esperam,
                     plural(static_cast<std::uint64_t>(esperam), "patient", "patients"),
                     cita(ultima).c_str(), chamado.c_str());
    }
    return true;
}

int Triagem::guarda(const std::string &linha) {
    int erro = diario_->acrescenta(linha);
    if (erro == 0) erro = diario_->sincroniza();
    if (erro != 0) {
        // Nothing of the change may be replayed: it is not acknowledged.
        if (diario_->corta(tamanho_diario_) == 0) diario_->sincroniza();
        return erro;
    }
    tamanho_diario_ += linha.size();
    // No earlier change can matter once the queue is empty, ties included.
    // Cutting is not needed for the change to be kept: whatever a failure
    // or a crash here leaves, it replays to the empty queue.
    if (estaVazia_FilaPrio(fila_.get()) && diario_->corta(0) == 0) {
        tamanho_diario_ = 0;
        diario_->sincroniza();
    }
    return 0;
}

bool Triagem::passo(std::string_view linha, bool longa) {
    const std::uint64_t numero = numero_++;
    Pedido pedido;
    std::string recusa = problema_da_linha(linha, longa);
    if (recusa.empty()) recusa = interpreta(linha, pedido);
    Resultado resultado{recusa};
    errno = 0;
    if (recusa.empty() && pedido.comando != nullptr)
        resultado = executa(fila_.get(), pedido, saida_);
    bool segue = !resultado.sai;
    if (resultado.mudou && diario_ != nullptr) {
        if (const int erro = guarda(canonica(pedido)); erro != 0) {
            resultado.recusa = "cannot keep the change in the journal " + nome_diario_ + ": " +
                               std::strerror(erro);
            resultado.mostra = false;
            segue = false;
        }
        errno = 0;
    }
    if (resultado.mostra) escreve_entrada(saida_, pedido.prioridade, pedido.nome);
    if (!resultado.recusa.empty()) {
        recusou_ = true;
        std::fprintf(erros_, "fila_triagem: line %llu: %s\n",
                     static_cast<unsigned long long>(numero), resultado.recusa.c_str());
    }
    // Flushed after every line, so that results and refusals keep their
    // order when both streams go to one file, and a failed write is seen
    // at the command that made it.
    if (std::fflush(saida_) != 0 || std::ferror(saida_)) {
        const int erro = errno != 0 ? errno : EIO;
        std::fprintf(erros_, "fila_triagem: cannot write the output: %s\n", std::strerror(erro));
        recusou_ = true;
        return false;
    }
    return segue;
}

int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem, Armazem *diario, const std::string &nome_diario) {
    Triagem triagem(saida, erros);
    if (!triagem.criada()) {
        std::fprintf(erros, "fila_triagem: cannot create the queue: %s\n", std::strerror(ENOMEM));
        return 1;
    }
    if (diario != nullptr && !triagem.usa_diario(*diario, nome_diario)) return 2;
    if (interativo)
        std::fprintf(erros,
                     "fila_triagem: a waiting room of up to %d patients; ajuda lists the "
                     "commands\n",
                     CAPACIDADE_FILA);
    return roda_linhas(entrada, triagem, interativo, origem);
}

int roda_linhas(std::FILE *entrada, Triagem &triagem, bool interativo, const char *origem) {
    std::FILE *saida = triagem.saida(), *erros = triagem.erros();
    DoArquivo fonte{entrada};
    char buffer[maior_linha + 1];
    for (;;) {
        if (interativo) std::fputs("> ", erros);
        Linha linha;
        errno = 0;
        const Lido lido = le_linha(fonte, buffer, linha);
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
        // Ended by the end of input on a terminal, the line has no end of
        // its own: what answers it starts a line of its own.
        if (interativo && !linha.com_fim) std::fputs("\n", erros);
        if (!triagem.passo(linha.texto, linha.longa)) break;
    }
    return triagem.estado();
}

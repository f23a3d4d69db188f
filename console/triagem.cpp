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

// Whatever is met first reading the name from the left, or "".
std::string problema_do_nome(std::string_view nome) {
    if (nome.empty()) return "missing name";
    for (std::size_t i = 0; i < nome.size();) {
        if (i >= TAMANHO_NOME_FILA - 1) return "name longer than 29 bytes";
        const Caractere c = caractere_em(nome, i);
        if (c.controle) return "name holds a control character";
        i += c.bytes;
    }
    // The last character may run past the limit.
    if (nome.size() > TAMANHO_NOME_FILA - 1) return "name longer than 29 bytes";
    return "";
}

std::string entrada_de(int prioridade, const char *nome) {
    return "Prio: " + std::to_string(prioridade) + " \tNome: " + nome + "\n";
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
        if (std::string recusa = le_prioridade(texto, pedido.prioridade); !recusa.empty())
            return recusa;
    }
    if (argumentos != Argumentos::nenhum) {
        const std::string_view texto = apara(resto);
        if (std::string problema = problema_do_nome(texto); !problema.empty()) return problema;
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
    std::string recusa;       // empty when carried out
    std::string texto;        // what it prints, when not written as it was made
    bool sai = false;         // "sai": no more lines
    bool mudou = false;       // the queue changed
    int erro_de_escrita = 0;  // the listing written as it was made failed, with this

    static Resultado recusado(std::string motivo) {
        Resultado r;
        r.recusa = std::move(motivo);
        return r;
    }
    static Resultado feito(std::string texto = "") {
        Resultado r;
        r.texto = std::move(texto);
        return r;
    }
    static Resultado mudanca(bool mudou = true, std::string texto = "") {
        Resultado r = feito(std::move(texto));
        r.mudou = mudou;
        return r;
    }
    static Resultado fim() {
        Resultado r;
        r.sai = true;
        return r;
    }
    static Resultado escrito(bool ok) {
        Resultado r;
        // Taken from the call that failed, before anything else can change it.
        if (!ok) r.erro_de_escrita = errno != 0 ? errno : EIO;
        return r;
    }
};

// The four listings are written to saida as they are made; everything
// else a command prints is left in its result.
bool escreve_na_hora(Verbo verbo) {
    return verbo == Verbo::lista || verbo == Verbo::heap || verbo == Verbo::arvore;
}

Resultado executa(FilaPrio *fp, Pedido &p, std::FILE *saida) {
    // The name passed every check of interpreta.
    auto ausente = [&] {
        return Resultado::recusado("no patient named " + cita(p.nome) + " is waiting");
    };
    switch (p.comando->verbo) {
        case Verbo::insere:
            if (insere_FilaPrio(fp, p.nome, p.prioridade) != 1)
                return Resultado::recusado("the queue is full (100 patients)");
            return Resultado::mudanca();
        case Verbo::retira:
            if (retira_FilaPrio(fp, p.nome, &p.prioridade) != 1)
                return Resultado::recusado("the queue is empty");
            return Resultado::mudanca(true, entrada_de(p.prioridade, p.nome));
        case Verbo::consulta:
            if (consultaPosicao_FilaPrio(fp, 0, p.nome, &p.prioridade) != 1)
                return Resultado::recusado("the queue is empty");
            return Resultado::feito(entrada_de(p.prioridade, p.nome));
        case Verbo::busca:
            if (consultaPaciente_FilaPrio(fp, p.nome, &p.prioridade) != 1) return ausente();
            return Resultado::feito(entrada_de(p.prioridade, p.nome));
        case Verbo::altera: {
            // The same priority again changes nothing, and is not kept.
            int antes;
            if (consultaPaciente_FilaPrio(fp, p.nome, &antes) != 1) return ausente();
            alteraPrioridade_FilaPrio(fp, p.nome, p.prioridade);
            return Resultado::mudanca(antes != p.prioridade);
        }
        case Verbo::remove:
            if (removePaciente_FilaPrio(fp, p.nome) != 1) return ausente();
            return Resultado::mudanca();
        case Verbo::lista:
            errno = 0;
            return Resultado::escrito(escreveEmOrdem_FilaPrio(fp, saida) == 1);
        case Verbo::heap:
            errno = 0;
            return Resultado::escrito(escreve_FilaPrio(fp, saida) == 1);
        case Verbo::arvore:
            errno = 0;
            return Resultado::escrito(escreve_arvore(fp, saida));
        case Verbo::tamanho:
            return Resultado::feito(std::to_string(tamanho_FilaPrio(fp)) + " of " +
                                    std::to_string(CAPACIDADE_FILA) + "\n");
        case Verbo::ajuda: {
            std::string texto;
            for (const Comando &c : comandos) {
                char linha[80];
                std::snprintf(linha, sizeof linha, "%-24s%s\n", c.uso, c.faz);
                texto += linha;
            }
            return Resultado::feito(texto);
        }
        case Verbo::sai:
            return Resultado::fim();
    }
    return Resultado::feito();
}

// How a line is taken: as a command at the console, or as a line of a
// journal being replayed, where only a change is allowed.
enum class Modo { console, reproducao };

// The one step for every line, from a person, a script or a journal:
// reads linha into pedido and carries it out on fp.
Resultado faz_linha(FilaPrio *fp, std::string_view linha, bool longa, Modo modo, Pedido &pedido,
                    std::FILE *saida) {
    std::string recusa = problema_da_linha(linha, longa);
    if (recusa.empty()) recusa = interpreta(linha, pedido);
    if (!recusa.empty()) return Resultado::recusado(recusa);
    const bool mudanca = pedido.comando != nullptr && muda(pedido.comando->verbo);
    if (modo == Modo::reproducao && !mudanca)
        return Resultado::recusado("not a change to the queue");
    if (pedido.comando == nullptr) return Resultado::feito();
    return executa(fp, pedido, saida);
}

// Whether the command on linha is a listing, without carrying it out.
bool e_listagem(std::string_view linha) {
    const std::string_view palavra = primeira_palavra(linha);
    for (const Comando &c : comandos) {
        if (c.palavra == palavra) return escreve_na_hora(c.verbo);
    }
    return false;
}

struct Paciente {
    int prioridade;
    std::string nome;
};

std::vector<Paciente> arranjo_de(const FilaPrio *fp) {
    std::vector<Paciente> arranjo;
    char nome[TAMANHO_NOME_FILA];
    int prioridade;
    for (int k = 0; consultaPosicao_FilaPrio(fp, k, nome, &prioridade) == 1; k++)
        arranjo.push_back({prioridade, nome});
    return arranjo;
}

bool operator==(const Paciente &a, const Paciente &b) {
    return a.prioridade == b.prioridade && a.nome == b.nome;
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

}  // namespace

std::string diario_curto(const FilaPrio *fp) {
    const std::vector<Paciente> arranjo = arranjo_de(fp);
    std::string texto;
    for (const Paciente &p : ordem_de_insercao(arranjo))
        texto += "insere " + std::to_string(p.prioridade) + " " + p.nome + "\n";
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> refeita(cria_FilaPrio(),
                                                                  &libera_FilaPrio);
    if (refeita == nullptr) return "";
    for (std::size_t inicio = 0; inicio < texto.size();) {
        const std::size_t fim = texto.find('\n', inicio);
        Pedido pedido;
        const std::string_view linha(texto.data() + inicio, fim - inicio);
        if (!faz_linha(refeita.get(), linha, false, Modo::reproducao, pedido, nullptr)
                 .recusa.empty())
            return "";
        inicio = fim + 1;
    }
    return arranjo_de(refeita.get()) == arranjo ? texto : "";
}

namespace {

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

// A stream with no descriptor, such as one in memory: a line at a time.
class DoArquivo {
public:
    explicit DoArquivo(std::FILE *arquivo) : arquivo_(arquivo) {}
    int operator()() {
        errno = 0;
        const int c = std::getc(arquivo_);
        if (c == EOF && std::ferror(arquivo_)) erro_ = errno != 0 ? errno : EIO;
        return c;
    }
    bool falhou() const { return erro_ != 0; }
    int erro() const { return erro_; }
    bool pronta() const { return false; }

private:
    std::FILE *arquivo_;
    int erro_ = 0;
};

// A source read in blocks through le(destino, n, lidos), which returns 0
// or the reason it failed, lidos 0 at the end: a descriptor, in blocks of
// whatever it has, so that the lines of a block are known to be waiting
// already (a script or a pipe gives many at once, a terminal one a read),
// or the journal through its storage.
template <class Le>
class EmBlocos {
public:
    explicit EmBlocos(Le le) : le_(le), bloco_(bloco_de_entrada) {}
    int operator()() {
        if (posicao_ == fim_) {
            if (acabou_ || erro_ != 0) return EOF;
            erro_ = le_(bloco_.data(), bloco_.size(), fim_);
            posicao_ = 0;
            if (erro_ != 0 || fim_ == 0) {
                fim_ = 0;
                acabou_ = erro_ == 0;
                return EOF;
            }
        }
        return static_cast<unsigned char>(bloco_[posicao_++]);
    }
    bool falhou() const { return erro_ != 0; }
    int erro() const { return erro_; }
    // A whole line is read and waiting: taking it does not wait for input.
    bool pronta() const {
        return std::memchr(bloco_.data() + posicao_, '\n', fim_ - posicao_) != nullptr;
    }

private:
    Le le_;
    std::vector<char> bloco_;
    std::size_t posicao_ = 0, fim_ = 0;
    int erro_ = 0;
    bool acabou_ = false;
};

const char *plural(std::uint64_t n, const char *um, const char *varios) {
    return n == 1 ? um : varios;
}

}  // namespace

std::string cita(std::string_view palavra) {
    std::string texto = "'";
    for (std::size_t i = 0; i < palavra.size();) {
        const Caractere c = caractere_em(palavra, i);
        // A byte-order mark shows nothing: a word that starts with one
        // would read as the word without it.
        const bool invisivel = palavra.substr(i, c.bytes) == "\xEF\xBB\xBF";
        for (std::size_t k = i; k < i + c.bytes; k++) {
            if (c.controle || invisivel) {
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

bool Triagem::usa_diario(Armazem &armazem, const std::string &nome, std::uint64_t folga) {
    const std::string citado = cita(nome);
    const int tranca = armazem.tranca();
    if (tranca == EWOULDBLOCK || tranca == EAGAIN) {
        std::fprintf(erros_, "fila_triagem: journal %s is in use by another console\n",
                     citado.c_str());
        return false;
    }
    if (tranca != 0) {
        std::fprintf(erros_, "fila_triagem: cannot lock the journal %s: %s\n", citado.c_str(),
                     motivo_do_diario(tranca).c_str());
        return false;
    }

    // The same step as for any line, in the mode that allows only changes:
    // a journal holds nothing else.
    EmBlocos fonte([&armazem](char *destino, std::size_t n, std::size_t &lidos) {
        return armazem.le(destino, n, lidos);
    });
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
        if (!linha.com_fim) {
            // A crash in the middle of a write, whatever it left: zeros, or
            // a line cut short or run long. That change was never
            // acknowledged.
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
        const Resultado resultado =
            faz_linha(fila_.get(), linha.texto, linha.longa, Modo::reproducao, pedido, nullptr);
        if (!resultado.recusa.empty()) {
            std::fprintf(erros_,
                         "fila_triagem: journal %s: line %llu: %s; damaged, or not a journal: "
                         "left as it is\n",
                         citado.c_str(), static_cast<unsigned long long>(numero),
                         resultado.recusa.c_str());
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
    linhas_diario_ = mudancas;
    folga_ = folga;
    if (mudancas > 0) {
        const int esperam = tamanho_FilaPrio(fila_.get());
        std::fprintf(erros_,
                     "fila_triagem: journal %s: %llu %s replayed, %d %s waiting; the last: %s%s\n",
                     citado.c_str(), static_cast<unsigned long long>(mudancas),
                     plural(mudancas, "change", "changes"), esperam,
                     plural(static_cast<std::uint64_t>(esperam), "patient", "patients"),
                     cita(ultima).c_str(), chamado.c_str());
    }
    // A crash between a sync and the emptying that follows leaves a
    // journal that replays to the empty queue.
    if (guardado > 0 && estaVazia_FilaPrio(fila_.get()) && armazem.corta(0) == 0) {
        tamanho_diario_ = linhas_diario_ = 0;
        armazem.sincroniza();
    }
    return reescreve_se_longo();
}

int Triagem::guarda(const std::string &linhas) {
    int erro = diario_->acrescenta(linhas);
    if (erro == 0) erro = diario_->sincroniza();
    // Kept in a file that its name no longer names, a change would not
    // come back at the next start.
    if (erro == 0) erro = diario_->confere_nome();
    if (erro != 0) return erro;
    tamanho_diario_ += linhas.size();
    linhas_diario_ += linhas_do_lote_;
    // No earlier change can matter once the queue is empty, ties included.
    // Cutting is not needed for the change to be kept: whatever a failure
    // or a crash here leaves, it replays to the empty queue.
    if (estaVazia_FilaPrio(fila_.get()) && diario_->corta(0) == 0) {
        tamanho_diario_ = linhas_diario_ = 0;
        diario_->sincroniza();
    }
    return 0;
}

bool Triagem::imprime(const Retida &retida) {
    // Each call's reason is taken as soon as it fails.
    int erro = 0;
    auto confere = [&erro](bool falhou) {
        if (falhou && erro == 0) erro = errno != 0 ? errno : EIO;
        errno = 0;
    };
    errno = 0;
    if (!retida.resultado.empty()) confere(std::fputs(retida.resultado.c_str(), saida_) == EOF);
    // Flushed first, so that results and refusals keep their order when
    // both streams go to one file.
    if (erro == 0 && !retida.recusa.empty()) {
        confere(std::fflush(saida_) != 0);
        std::fprintf(erros_, "fila_triagem: line %llu: %s\n",
                     static_cast<unsigned long long>(retida.numero), retida.recusa.c_str());
    }
    return escreveu(erro);
}

bool Triagem::escreveu(int erro) {
    if (erro != 0) {
        std::fprintf(erros_, "fila_triagem: cannot write the output: %s\n", std::strerror(erro));
        recusou_ = true;
        return false;
    }
    return true;
}

bool Triagem::fecha_lote() {
    // A rewrite costs two syncs and a batch one: made after every other
    // batch at most, it costs a script at most two syncs a block read. A
    // rewrite is never due one change after the last, so lines read one at
    // a time are not held back by this.
    return entrega_lote() && (lotes_desde_a_reescrita_ < 2 || reescreve_se_longo());
}

bool Triagem::entrega_lote() {
    if (!lote_.empty()) {
        if (const int erro = guarda(lote_); erro != 0) {
            // Nothing of the batch may be replayed: none of it is acknowledged.
            const int corte = diario_->corta(tamanho_diario_);
            if (corte == 0) diario_->sincroniza();
            std::string motivo =
                erro == diario_substituido ? "it was removed or replaced" : std::strerror(erro);
            if (corte != 0)
                motivo +=
                    ", and it could not be cut back: it may come back when the journal is "
                    "replayed";
            const auto primeira = static_cast<unsigned long long>(primeira_mudanca_);
            const auto ultima = static_cast<unsigned long long>(ultima_mudanca_);
            if (primeira == ultima)
                std::fprintf(erros_,
                             "fila_triagem: line %llu: cannot keep the change in the "
                             "journal %s: %s\n",
                             primeira, nome_diario_.c_str(), motivo.c_str());
            else
                std::fprintf(erros_,
                             "fila_triagem: lines %llu to %llu: cannot keep the changes "
                             "in the journal %s: %s\n",
                             primeira, ultima, nome_diario_.c_str(), motivo.c_str());
            recusou_ = true;
            lote_.clear();
            retidas_.clear();
            linhas_retidas_ = saida_retida_ = 0;
            return false;
        }
        lote_.clear();
        linhas_do_lote_ = 0;
        lotes_desde_a_reescrita_++;
    }
    std::vector<Retida> retidas;
    retidas.swap(retidas_);
    linhas_retidas_ = saida_retida_ = 0;
    for (const Retida &retida : retidas) {
        if (!retida.recusa.empty()) recusou_ = true;
        if (!imprime(retida)) return false;
    }
    // Flushed once a batch, which is once a line when nothing is waiting,
    // so that a failed write is seen at the batch that made it.
    errno = 0;
    if (std::fflush(saida_) != 0 && !escreveu(errno != 0 ? errno : EIO)) return false;
    return !std::ferror(saida_) || escreveu(EIO);
}

std::uint64_t Triagem::comprimento_de_reescrita() const {
    // Rewriting costs about as much as writing one line per patient and
    // three syncs; waiting for four lines per patient, plus the allowance,
    // keeps that a small share of the changes it saves replaying.
    return 4 * static_cast<std::uint64_t>(tamanho_FilaPrio(fila_.get())) + folga_;
}

bool Triagem::reescreve_se_longo() {
    if (diario_ == nullptr) return true;
    if (linhas_diario_ <= comprimento_de_reescrita() || linhas_diario_ < proxima_reescrita_)
        return true;
    // A rewrite that cannot be made (a folder the user cannot write to) is
    // tried again once the journal is twice as long: a few times over a
    // day, not every few lines.
    proxima_reescrita_ = 2 * linhas_diario_;
    const auto esperam = static_cast<std::uint64_t>(tamanho_FilaPrio(fila_.get()));
    const std::string texto = diario_curto(fila_.get());
    if (texto.empty()) return true;
    std::unique_ptr<Armazem> novo;
    int erro = diario_->cria_substituto(novo);
    if (erro == 0) erro = novo->acrescenta(texto);
    if (erro == 0) erro = novo->sincroniza();
    // A lock belongs to a file, not to its name: locked only after the
    // rename, the new file could be taken by a second console in between.
    if (erro == 0) erro = novo->tranca();
    if (erro == 0) erro = diario_->substitui(*novo);
    if (erro == diario_perdido) {
        // Whatever was acknowledged is in the journal, which is no longer ours.
        std::fprintf(erros_,
                     "fila_triagem: journal %s: cannot rewrite it shorter, nor take it back: "
                     "another console may have it; every change so far is kept in it\n",
                     nome_diario_.c_str());
        recusou_ = true;
        return false;
    }
    if (erro == diario_substituido) {
        // The file under the name is another console's, or a user's.
        std::fprintf(erros_,
                     "fila_triagem: journal %s: cannot rewrite it shorter: %s; the file under "
                     "that name is left as it is\n",
                     nome_diario_.c_str(), motivo_do_diario(erro).c_str());
        recusou_ = true;
        return false;
    }
    if (erro != 0) {
        // The journal is as long as it was, and whole.
        if (!reescrita_recusada_)
            std::fprintf(erros_,
                         "fila_triagem: journal %s: cannot rewrite it shorter: %s; it is kept "
                         "as it is\n",
                         nome_diario_.c_str(), motivo_do_diario(erro).c_str());
        reescrita_recusada_ = true;
        return true;
    }
    tamanho_diario_ = texto.size();
    linhas_diario_ = esperam;
    proxima_reescrita_ = 0;
    reescrita_recusada_ = false;
    lotes_desde_a_reescrita_ = 0;
    // Until the folder is synced, a power cut may bring back the old file
    // under the name, without any change kept after this one.
    if (const int erro_da_pasta = diario_->sincroniza_pasta(); erro_da_pasta != 0) {
        std::fprintf(erros_, "fila_triagem: cannot keep the journal %s rewritten: %s\n",
                     nome_diario_.c_str(), std::strerror(erro_da_pasta));
        recusou_ = true;
        return false;
    }
    return true;
}

bool Triagem::passo(std::string_view linha, bool longa, bool em_lote) {
    const std::uint64_t numero = numero_++;
    // A listing is written as it is made: what is held goes before it.
    if (linhas_retidas_ > 0 && e_listagem(linha) && !entrega_lote()) return false;
    Pedido pedido;
    Resultado resultado = faz_linha(fila_.get(), linha, longa, Modo::console, pedido, saida_);
    if (resultado.erro_de_escrita != 0) {
        std::fprintf(erros_, "fila_triagem: cannot write the output: %s\n",
                     std::strerror(resultado.erro_de_escrita));
        recusou_ = true;
        return false;
    }
    if (resultado.mudou && diario_ != nullptr) {
        if (lote_.empty()) primeira_mudanca_ = numero;
        ultima_mudanca_ = numero;
        lote_ += canonica(pedido);
        linhas_do_lote_++;
    }
    linhas_retidas_++;
    if (!resultado.texto.empty() || !resultado.recusa.empty()) {
        saida_retida_ += resultado.texto.size() + resultado.recusa.size();
        retidas_.push_back({std::move(resultado.texto), std::move(resultado.recusa), numero});
    }
    // At its limit the journal is rewritten now, lines waiting or not, the
    // batch kept first; not while a rewrite that failed waits to be tried
    // again, or every line from here on would be a batch of its own.
    const std::uint64_t linhas = linhas_diario_ + linhas_do_lote_;
    const bool no_limite =
        linhas >= comprimento_de_reescrita() + limite_do_diario && linhas >= proxima_reescrita_;
    if (no_limite) {
        if (!entrega_lote() || !reescreve_se_longo()) return false;
    } else if (!em_lote || diario_ == nullptr) {
        if (!fecha_lote()) return false;
    } else if ((resultado.sai || lote_.size() + saida_retida_ >= maior_lote) && !entrega_lote()) {
        return false;
    }
    return !resultado.sai;
}

namespace {

template <class Fonte>
int roda_de(Fonte &fonte, Triagem &triagem, bool interativo, const char *origem) {
    std::FILE *saida = triagem.saida(), *erros = triagem.erros();
    char buffer[maior_linha + 1];
    for (;;) {
        // Reading may wait for input: what is held is kept and printed first.
        if (!fonte.pronta() && !triagem.fecha_lote()) return triagem.estado();
        if (interativo) std::fputs("> ", erros);
        Linha linha;
        const Lido lido = le_linha(fonte, buffer, linha);
        if (lido == Lido::erro) {
            std::fflush(saida);
            std::fprintf(erros, "fila_triagem: cannot read %s: %s\n", origem,
                         std::strerror(fonte.erro()));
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
        if (!triagem.passo(linha.texto, linha.longa, !interativo)) break;
    }
    return triagem.estado();
}

}  // namespace

int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem, Armazem *diario, const std::string &nome_diario,
                 std::uint64_t folga) {
    Triagem triagem(saida, erros);
    if (!triagem.criada()) {
        std::fprintf(erros, "fila_triagem: cannot create the queue: %s\n", std::strerror(ENOMEM));
        return 1;
    }
    if (diario != nullptr && !triagem.usa_diario(*diario, nome_diario, folga)) return 2;
    if (interativo)
        std::fprintf(erros,
                     "fila_triagem: a waiting room of up to %d patients; ajuda lists the "
                     "commands\n",
                     CAPACIDADE_FILA);
    return roda_linhas(entrada, triagem, interativo, origem);
}

int roda_linhas(std::FILE *entrada, Triagem &triagem, bool interativo, const char *origem) {
    if (const int descritor = descritor_de(entrada); descritor >= 0) {
        EmBlocos fonte([descritor](char *destino, std::size_t n, std::size_t &lidos) {
            return le_descritor(descritor, destino, n, lidos);
        });
        return roda_de(fonte, triagem, interativo, origem);
    }
    DoArquivo fonte(entrada);
    return roda_de(fonte, triagem, interativo, origem);
}

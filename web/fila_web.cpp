// SPDX-License-Identifier: MIT
// The page's way into the console, compiled to WebAssembly: each command
// the page is given goes through the console's own loop, and the page
// reads the heap through the queue's own operations, and the comparisons
// of its two moves through the reports this build has the module make.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "armazem.h"
#include "comandos.h"
#include "demonstracao.h"
#include "fluxo.h"
#include "gramatica.h"
#include "insercoes.h"
#include "passos.h"
#include "triagem.h"

namespace {

// One report of a heap move, as the module gives it, with the line of the
// module's source that made it; all ints, for the page's script to read as
// one array.
struct Relato {
    int tipo, a, b, prio_a, prio_b, linha;
};

// The levels below the root of a heap of n entries, floor(log2 n).
constexpr int niveis_abaixo_da_raiz(int n) { return n > 1 ? 1 + niveis_abaixo_da_raiz(n / 2) : 0; }

// The most reports one command's move makes: an entry put back in place
// compares with its parent first, then starts its walk, and sinking from
// the root makes a choice between two children and a comparison with the
// larger one on each level below it. A count past it tells the page that
// reports were lost.
constexpr int maximo_de_relatos = 2 + 2 * niveis_abaixo_da_raiz(CAPACIDADE_FILA);

// An entry as the queue hands it out, to tell whether a run changed the
// queue without handing the whole array to the page's script.
struct Entrada {
    int prio;
    char nome[TAMANHO_NOME_FILA];
};

struct Console {
    Fluxo saida, erros;
    Triagem triagem;
    std::string ultima_saida, ultimos_erros, texto;
    bool saiu = false;
    Relato relatos[maximo_de_relatos];
    int total_relatos = 0;
    // The lines of the comparisons the module evaluated, for the browser
    // test to hold against the reports.
    int comparacoes[maximo_de_relatos];
    int total_comparacoes = 0;
    // The queue before the last run, and whether the run changed it.
    Entrada antes[CAPACIDADE_FILA];
    bool mudou = false;
    explicit Console(std::uint64_t numero) : triagem(saida.get(), erros.get(), numero) {}
};

std::unique_ptr<Console> console;

// The console's queue into e, entry by entry; how many there are.
int le_fila(Entrada *e) {
    const FilaPrio *fp = console->triagem.fila();
    int k = 0;
    while (k < CAPACIDADE_FILA && consultaPosicao_FilaPrio(fp, k, e[k].nome, &e[k].prio) == 1) k++;
    return k;
}

bool mesma(const Entrada &a, const Entrada &b) {
    return a.prio == b.prio && std::strcmp(a.nome, b.nome) == 0;
}

// A journal the page was given as bytes, for the console's own replay to
// read, where the page put them: the module's memory holds one copy, not
// two. Nothing is kept in it and nothing else shares it, so it is never
// written nor rewritten; a torn last line or a replay to the empty queue
// cuts it, and nothing reads it after that.
class DiarioLido final : public Armazem {
public:
    explicit DiarioLido(std::string_view bytes) : bytes_(bytes) {}
    int tranca() override { return 0; }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        lidos = bytes_.copy(destino, n, posicao_);
        posicao_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view) override { return EROFS; }
    int sincroniza() override { return 0; }
    int corta(std::uint64_t) override { return 0; }
    int confere_nome() override { return 0; }
    std::vector<Sobra> sobras(const std::function<bool(const Leitura &)> &) override { return {}; }
    int substitui(std::string_view, std::string &) override { return EROFS; }
    int sincroniza_pasta() override { return 0; }

private:
    std::string_view bytes_;
    std::size_t posicao_ = 0;
};

// What escreve writes to a stream, as text.
template <class Escreve>
const char *escrito(Escreve escreve) {
    Fluxo fluxo;
    escreve(fluxo.get());
    console->texto = fluxo.texto();
    return console->texto.c_str();
}

}  // namespace

extern "C" {

// The module's report of one comparison or start of a move, kept when it
// is the console's queue that moves: the calling order moves a copy of its
// own.
void filaprio_passo(const FilaPrio *fp, int tipo, int a, int b, int prio_a, int prio_b, int linha) {
    if (console == nullptr || fp != console->triagem.fila()) return;
    if (console->total_relatos < maximo_de_relatos)
        console->relatos[console->total_relatos] = {tipo, a, b, prio_a, prio_b, linha};
    console->total_relatos++;
}

void filaprio_comparacao(const FilaPrio *fp, int linha) {
    if (console == nullptr || fp != console->triagem.fila()) return;
    if (console->total_comparacoes < maximo_de_relatos)
        console->comparacoes[console->total_comparacoes] = linha;
    console->total_comparacoes++;
}

// A new console on an empty queue, its first line numbered numero; 0 when
// the queue cannot be created.
EMSCRIPTEN_KEEPALIVE int pagina_recomeca(double numero) {
    console = std::make_unique<Console>(static_cast<std::uint64_t>(numero));
    return console->triagem.criada() ? 1 : 0;
}

// Runs n bytes of commands, one or more lines, through the console's loop,
// as fila_triagem reads a script; returns the loop's status so far. Each
// command's output is read here and dropped from the streams, so memory
// stays bounded however long the page is used.
EMSCRIPTEN_KEEPALIVE int pagina_roda(const char *bytes, int n) {
    int estado = console->triagem.estado();
    console->total_relatos = 0;
    console->total_comparacoes = 0;
    console->saiu = false;
    const int qtd_antes = le_fila(console->antes);
    if (n > 0) {
        std::string copia(bytes, static_cast<std::size_t>(n));
        std::FILE *entrada = fmemopen(copia.data(), copia.size(), "r");
        estado = 2;
        if (entrada != nullptr) {
            estado = roda_linhas(entrada, console->triagem, false, "the page");
            // The loop reads on to the end unless a line ended it (sai).
            console->saiu = std::feof(entrada) == 0 && std::ferror(entrada) == 0;
            std::fclose(entrada);
        }
    }
    console->ultima_saida = console->saida.novo();
    console->ultimos_erros = console->erros.novo();
    Entrada depois[CAPACIDADE_FILA];
    const int qtd = le_fila(depois);
    console->mudou = qtd != qtd_antes;
    for (int k = 0; k < qtd && !console->mudou; k++)
        console->mudou = !mesma(depois[k], console->antes[k]);
    return estado;
}

// Whether the last run changed the queue, entry by entry, and its size:
// what a script run at once needs of each line, without the array.
EMSCRIPTEN_KEEPALIVE int pagina_mudou() { return console->mudou ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int pagina_tamanho() { return tamanho_FilaPrio(console->triagem.fila()); }

EMSCRIPTEN_KEEPALIVE const char *pagina_saida() { return console->ultima_saida.data(); }
EMSCRIPTEN_KEEPALIVE int pagina_tamanho_saida() {
    return static_cast<int>(console->ultima_saida.size());
}
EMSCRIPTEN_KEEPALIVE const char *pagina_erros() { return console->ultimos_erros.data(); }
EMSCRIPTEN_KEEPALIVE int pagina_tamanho_erros() {
    return static_cast<int>(console->ultimos_erros.size());
}
EMSCRIPTEN_KEEPALIVE int pagina_saiu() { return console->saiu ? 1 : 0; }

// The reports of the last run, six ints each; more than maximo_de_relatos
// means that some were not kept.
EMSCRIPTEN_KEEPALIVE const Relato *pagina_relatos() { return console->relatos; }
EMSCRIPTEN_KEEPALIVE int pagina_total_relatos() { return console->total_relatos; }
// The lines of the comparisons of the last run, for the browser test.
EMSCRIPTEN_KEEPALIVE const int *pagina_comparacoes() { return console->comparacoes; }
EMSCRIPTEN_KEEPALIVE int pagina_total_comparacoes() { return console->total_comparacoes; }

// The queue as the short journal of inserts that rebuilds its array
// exactly, for the page to rebuild a state from without replaying every
// line before it: its length, read through pagina_texto, or -1 when the
// queue cannot be rebuilt that way.
EMSCRIPTEN_KEEPALIVE int pagina_ponto() {
    console->texto = diario_curto(console->triagem.fila());
    if (console->texto.empty() && tamanho_FilaPrio(console->triagem.fila()) > 0) return -1;
    return static_cast<int>(console->texto.size());
}
EMSCRIPTEN_KEEPALIVE const char *pagina_texto() { return console->texto.data(); }

// The n bytes of a journal named nome, replayed as fila_triagem -d replays
// it, on a queue of its own: the length of the inserts that rebuild the
// queue it holds, read through pagina_texto, or -1 when it is refused.
// What the replay says, its count or why it was refused, is read through
// pagina_erros, as fila_triagem writes it on standard error.
EMSCRIPTEN_KEEPALIVE int pagina_le_diario(const char *bytes, int n, const char *nome) {
    Fluxo saida, erros;
    Triagem triagem(saida.get(), erros.get());
    DiarioLido diario(std::string_view(bytes, static_cast<std::size_t>(n)));
    // Never long enough to be rewritten: the file the user chose is only read.
    const bool aberto = triagem.criada() &&
                        triagem.usa_diario(diario, nome, std::numeric_limits<std::uint32_t>::max());
    console->ultimos_erros = erros.novo();
    if (!aberto) return -1;
    console->texto = diario_curto(triagem.fila());
    return static_cast<int>(console->texto.size());
}

EMSCRIPTEN_KEEPALIVE const FilaPrio *pagina_fila() { return console->triagem.fila(); }

// The calling order, as lista writes it, and the tree, as arvore draws it.
EMSCRIPTEN_KEEPALIVE const char *pagina_em_ordem() {
    return escrito([](std::FILE *f) { escreveEmOrdem_FilaPrio(console->triagem.fila(), f); });
}
EMSCRIPTEN_KEEPALIVE const char *pagina_arvore() {
    return escrito([](std::FILE *f) { escreve_arvore(console->triagem.fila(), f); });
}

// The bytes the module's allocator has handed out and not had back, for
// the browser test to see that they stay the same.
EMSCRIPTEN_KEEPALIVE int pagina_memoria() { return static_cast<int>(mallinfo().uordblks); }

// The facts that the page's script takes from here when it starts, as one
// JSON object, so that each is written once: the codes of the module's move
// reports, the ints in a report and how many reports are kept, a name's
// room, the queue's capacity, the longest line the console takes, the
// demonstration's patients in the order it inserts them, and the console's
// command table, a row a command in the order the help lists them: its
// word, the words it takes, whether it changes the queue and the queue's
// operation it is built on. The page cuts a
// longer line a little past that limit before copying it in: cut, it is
// refused as the whole would be, and a line of megabytes never has to fit
// in the module's memory.
EMSCRIPTEN_KEEPALIVE const char *pagina_fatos() {
    static const std::string fatos = [] {
        struct Codigo {
            const char *nome;
            int valor;
        };
#define FILAPRIO_CODIGO(nome, codigo) {#nome, codigo},
        const Codigo codigos[] = {FILAPRIO_RELATOS(FILAPRIO_CODIGO)};
#undef FILAPRIO_CODIGO
        // Their names hold no quote or backslash, which JSON would escape.
        struct Paciente {
            const char *nome;
            int prio;
        };
        const Paciente demonstracao[] = {PACIENTES_DA_DEMONSTRACAO, PACIENTE_DE_TESTE};
        std::string t = "{\"relatos\": {";
        for (const Codigo &c : codigos) {
            if (&c != codigos) t += ", ";
            t += "\"" + std::string(c.nome) + "\": " + std::to_string(c.valor);
        }
        t += "}, \"campos_do_relato\": " + std::to_string(sizeof(Relato) / sizeof(int)) +
             ", \"maximo_de_relatos\": " + std::to_string(maximo_de_relatos) +
             ", \"tamanho_nome\": " + std::to_string(TAMANHO_NOME_FILA) +
             ", \"capacidade\": " + std::to_string(CAPACIDADE_FILA) +
             ", \"maior_linha\": " + std::to_string(maior_linha) + ", \"demonstracao\": [";
        for (const Paciente &p : demonstracao) {
            if (&p != demonstracao) t += ", ";
            t += "[\"" + std::string(p.nome) + "\", " + std::to_string(p.prio) + "]";
        }
        t += "], \"comandos\": [";
        // The words and the operations' names need no escaping either.
        for (const Comando &c : tabela_de_comandos()) {
            if (&c != tabela_de_comandos().begin()) t += ", ";
            t += "{\"palavra\": \"" + std::string(c.palavra) + "\", \"argumentos\": [";
            bool primeiro = true;
            for (const Argumento argumento : c.argumentos) {
                if (argumento == Argumento::nenhum) continue;
                t += std::string(primeiro ? "" : ", ") + "\"" + nome_do_argumento(argumento) + "\"";
                primeiro = false;
            }
            t += std::string("], \"muda\": ") + (c.muda ? "true" : "false") + ", \"operacao\": \"" +
                 c.operacao + "\"}";
        }
        return t + "]}";
    }();
    return fatos.c_str();
}

// A word as the console quotes it in its messages, for the page's own
// messages to quote a name the same way, byte for byte: n bytes, the
// quoted text read through pagina_texto, its length returned.
EMSCRIPTEN_KEEPALIVE int pagina_cita(const char *bytes, int n) {
    console->texto = cita(std::string_view(bytes, static_cast<std::size_t>(n)));
    return static_cast<int>(console->texto.size());
}

// For the browser test: a trap, as a fault anywhere in the module would
// raise one, to see the page recover from it.
EMSCRIPTEN_KEEPALIVE void pagina_falha() { __builtin_trap(); }
}

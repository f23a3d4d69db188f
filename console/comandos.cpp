// SPDX-License-Identifier: MIT
#include "comandos.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base.h"
#include "linha_da_fila.h"

// The help is text fixed at compile time: the capacity is written into it there.
#define EM_TEXTO(numero) EM_TEXTO_(numero)
// The # operator quotes its argument unexpanded, so EM_TEXTO passes through this second macro to
// have the capacity replaced by its value first. Joined into one, the help would show the macro's
// name instead of the number.
#define EM_TEXTO_(numero) #numero

namespace {

// The refusal is carried by recusa alone: an empty motivo would read as a command carried out.
Resultado recusado(std::string motivo) {
    Resultado r;
    r.recusa = std::move(motivo);
    return r;
}
Resultado feito(std::string texto = "") {
    Resultado r;
    r.texto = std::move(texto);
    return r;
}
// mudou is independent of a refusal: altera passes false for a command that was accepted but left
// the queue as it was.
Resultado mudanca(bool mudou = true, std::string texto = "") {
    Resultado r = feito(std::move(texto));
    r.mudou = mudou;
    return r;
}
// A listing's result; errno is cleared before it is written.
Resultado escrito(bool ok) {
    // Zero in erro_de_escrita stands for a listing that was written, so a failure that set no
    // errno is given EIO rather than pass for a success.
    Resultado r;
    // Taken from the call that failed, before anything else can change it.
    if (!ok) r.erro_de_escrita = errno != 0 ? errno : EIO;
    return r;
}

// An entry as the queue's own listings write it, without its number.
std::string entrada_de(int prioridade, const char *nome) {
    // The longest: a sign and ten digits, and a name at its limit.
    char linha[sizeof FILAPRIO_LINHA_DA_ENTRADA + 11 + TAMANHO_NOME_FILA];
    // The 11 bytes are for a priority such as -2147483648. A name longer than the limit is cut by
    // snprintf, not written past the end.
    std::snprintf(linha, sizeof linha, FILAPRIO_LINHA_DA_ENTRADA, prioridade, nome);
    return linha;
}

// The name was read as well formed.
Resultado ausente(const Pedido &p) {
    return recusado("no patient named " + cita(p.nome) + " is waiting");
}

Resultado insere(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (insere_FilaPrio(fp, p.nome, p.prioridade) != 1)
        return recusado("the queue is full (" + std::to_string(CAPACIDADE_FILA) + " patients)");
    return mudanca();
}

// The patient removed is written back into p, and the journal's replay reads p afterwards to say
// who was called. Replay knows a call by its non-empty text, so the other commands that change the
// queue must leave theirs empty.
Resultado retira(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (retira_FilaPrio(fp, p.nome, &p.prioridade) != 1) return recusado("the queue is empty");
    return mudanca(true, entrada_de(p.prioridade, p.nome));
}

// Position 0 is the root of the heap, hence the front. It is read without being removed, so the
// result is not a change.
Resultado consulta(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (consultaPosicao_FilaPrio(fp, 0, p.nome, &p.prioridade) != 1)
        return recusado("the queue is empty");
    return feito(entrada_de(p.prioridade, p.nome));
}

Resultado busca(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (consultaPaciente_FilaPrio(fp, p.nome, &p.prioridade) != 1) return ausente(p);
    return feito(entrada_de(p.prioridade, p.nome));
}

Resultado altera(FilaPrio *fp, Pedido &p, std::FILE *) {
    // The same priority again changes nothing, and is not kept.
    int antes;
    // This lookup must come before the change: it refuses a missing patient and also keeps the old
    // priority. A patient at 5 altered to 5 gives mudou false, altered to 7 gives true.
    if (consultaPaciente_FilaPrio(fp, p.nome, &antes) != 1) return ausente(p);
    alteraPrioridade_FilaPrio(fp, p.nome, p.prioridade);
    return mudanca(antes != p.prioridade);
}

Resultado remove(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (removePaciente_FilaPrio(fp, p.nome) != 1) return ausente(p);
    return mudanca();
}

Resultado lista(FilaPrio *fp, Pedido &, std::FILE *saida) {
    // Otherwise a value left by some earlier call could be reported as the reason this listing
    // failed.
    errno = 0;
    return escrito(escreveEmOrdem_FilaPrio(fp, saida) == 1);
}

Resultado heap(FilaPrio *fp, Pedido &, std::FILE *saida) {
    errno = 0;
    return escrito(escreve_FilaPrio(fp, saida) == 1);
}

Resultado arvore(FilaPrio *fp, Pedido &, std::FILE *saida) {
    errno = 0;
    return escrito(escreve_arvore(fp, saida));
}

Resultado tamanho(FilaPrio *fp, Pedido &, std::FILE *) {
    return feito(std::to_string(tamanho_FilaPrio(fp)) + " of " + std::to_string(CAPACIDADE_FILA) +
                 "\n");
}

// The calls chamadas lists, the latest.
constexpr std::size_t chamadas_listadas = 10;

// The queue is not consulted: the calls come from the base that the request carries. With no calls
// recorded the text is empty, which is still not a refusal.
Resultado chamadas(FilaPrio *, Pedido &p, std::FILE *) {
    if (p.base == nullptr) return recusado("calls are recorded only in a base (--base FILE)");
    std::vector<Chamada> lista;
    if (std::string problema = p.base->chamadas(chamadas_listadas, -1, lista); !problema.empty())
        return recusado("cannot read the calls: " + problema);
    std::string texto;
    for (const Chamada &c : lista) {
        const std::time_t quando = static_cast<std::time_t>(c.quando);
        // The question marks stay when the time cannot be converted, so the call is listed all the
        // same.
        char hora[16] = "??:??:??";
#ifdef _WIN32
        // The two platforms' functions take their arguments in opposite order and report success
        // differently: zero here, a non-null pointer in the other branch.
        std::tm local{};
        if (localtime_s(&local, &quando) == 0) std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
#else
        if (std::tm local{}; localtime_r(&quando, &local) != nullptr)
            std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
#endif
        texto += std::string(hora) + " " + c.mesa + "\t" +
                 entrada_de(c.paciente.prioridade, c.paciente.nome.c_str());
    }
    return feito(texto);
}

// Declared ahead because the table needs its address, while its body walks the table.
Resultado ajuda(FilaPrio *, Pedido &, std::FILE *);

Resultado sai(FilaPrio *, Pedido &, std::FILE *) {
    Resultado r;
    r.sai = true;
    return r;
}

// Two bool columns stand side by side in each row, and swapped values would still compile; these
// names tell them apart.
constexpr bool muda = true, fixa = false;
constexpr bool listagem = true, guardada = false;
constexpr Argumento prioridade = Argumento::prioridade, nome = Argumento::nome;

// clang-format off
constexpr Comando comandos[] = {
    {{"insere", {prioridade, nome}}, muda, guardada, insere, "insere_FilaPrio",
     "adds a patient", ""},
    {{"retira", {}}, muda, guardada, retira, "retira_FilaPrio",
     "removes the front and prints it", "it, as `Prio: 5 \\tNome: Ana`"},
    {{"consulta", {}}, fixa, guardada, consulta, "consultaPosicao_FilaPrio",
     "prints the front", "it, the same way"},
    {{"busca", {nome}}, fixa, guardada, busca, "consultaPaciente_FilaPrio",
     "prints the patient's priority", "the patient, the same way"},
    {{"altera", {prioridade, nome}}, muda, guardada, altera, "alteraPrioridade_FilaPrio",
     "changes the patient's priority", ""},
    {{"remove", {nome}}, muda, guardada, remove, "removePaciente_FilaPrio",
     "takes the patient out", ""},
    {{"lista", {}}, fixa, listagem, lista, "escreveEmOrdem_FilaPrio",
     "the calling order", "as `escreveEmOrdem_FilaPrio` writes it"},
    {{"heap", {}}, fixa, listagem, heap, "escreve_FilaPrio",
     "the heap array", "as `imprime_FilaPrio` prints it"},
    {{"arvore", {}}, fixa, listagem, arvore, "consultaPosicao_FilaPrio",
     "the heap drawn as a tree", "as below (nothing when empty)"},
    {{"tamanho", {}}, fixa, guardada, tamanho, "tamanho_FilaPrio",
     "how many are waiting, of " EM_TEXTO(CAPACIDADE_FILA), "`3 of " EM_TEXTO(CAPACIDADE_FILA) "`"},
    {{"chamadas", {}}, fixa, guardada, chamadas, "",
     "the latest calls, with a base", "with a base, its latest ten calls, as `09:15:02 sala 2\\tPrio: 5 \\tNome: Ana`"},
    {{"ajuda", {}}, fixa, guardada, ajuda, "",
     "this list", "the commands, one line each"},
    {{"sai", {}}, fixa, guardada, sai, "",
     "ends", ""},
};
// clang-format on

Resultado ajuda(FilaPrio *, Pedido &, std::FILE *) {
    std::string texto;
    for (const Comando &c : comandos) {
        char linha[80];
        // With the form padded to 24 columns, 54 bytes are left for faz before the line end. A
        // longer row would be cut and run into the next one.
        std::snprintf(linha, sizeof linha, "%-24s%s\n", uso(c).c_str(), c.faz);
        texto += linha;
    }
    return feito(texto);
}

// Draws entry k, then its left and right subtrees, each by the same function. prefixo and ramo go
// before the entry's own line, and dos_filhos is what its children's lines begin with. A position
// with no entry ends the recursion and counts as success; only a failed write gives false, which
// stops the drawing at once.
bool desenha(const FilaPrio *fp, int k, const std::string &prefixo, const char *ramo,
             const std::string &dos_filhos, std::FILE *saida) {
    char nome[TAMANHO_NOME_FILA];
    int prioridade;
    if (consultaPosicao_FilaPrio(fp, k, nome, &prioridade) != 1) return true;
    if (std::fprintf(saida, "%s%s[%d] %d %s\n", prefixo.c_str(), ramo, k, prioridade, nome) < 0)
        return false;
    const int esquerdo = 2 * k + 1, direito = 2 * k + 2;
    // Looked up before the left child is drawn, whose branch depends on it. With four entries, 1
    // has 2 below it, so it gets the tee and its child 3 is indented behind a vertical bar; 3 has
    // no sibling, so it gets the corner.
    const bool tem_direito = consultaPosicao_FilaPrio(fp, direito, nullptr, nullptr) == 1;
    if (!desenha(fp, esquerdo, dos_filhos, tem_direito ? "├── " : "└── ",
                 dos_filhos + (tem_direito ? "│   " : "    "), saida))
        return false;
    return desenha(fp, direito, dos_filhos, "└── ", dos_filhos + "    ", saida);
}

}  // namespace

// The view points into the constant table, which lasts as long as the program, so nobody has to
// free it.
TabelaDeComandos tabela_de_comandos() { return {comandos, sizeof comandos / sizeof comandos[0]}; }

const Comando *procura_comando(std::string_view palavra) {
    // Taken by reference so that the address returned is that of the table's row; a copy would be
    // gone on return. The word must match whole, case included.
    for (const Comando &c : comandos) {
        if (c.palavra == palavra) return &c;
    }
    return nullptr;
}

bool escreve_arvore(const FilaPrio *fp, std::FILE *saida) {
    // The root has no branch and its children no indentation, hence the three empty strings. In an
    // empty queue position 0 is not found, so nothing is written and the result is true.
    return desenha(fp, 0, "", "", "", saida);
}

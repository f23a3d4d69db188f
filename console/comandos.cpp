// SPDX-License-Identifier: MIT
#include "comandos.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base.h"

// The help is text fixed at compile time: the capacity is written into it there.
#define EM_TEXTO(numero) EM_TEXTO_(numero)
#define EM_TEXTO_(numero) #numero

namespace {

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
Resultado mudanca(bool mudou = true, std::string texto = "") {
    Resultado r = feito(std::move(texto));
    r.mudou = mudou;
    return r;
}
// A listing's result; errno is cleared before it is written.
Resultado escrito(bool ok) {
    Resultado r;
    // Taken from the call that failed, before anything else can change it.
    if (!ok) r.erro_de_escrita = errno != 0 ? errno : EIO;
    return r;
}

std::string entrada_de(int prioridade, const char *nome) {
    return "Prio: " + std::to_string(prioridade) + " \tNome: " + nome + "\n";
}

// The name passed every check of interpreta.
Resultado ausente(const Pedido &p) {
    return recusado("no patient named " + cita(p.nome) + " is waiting");
}

Resultado insere(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (insere_FilaPrio(fp, p.nome, p.prioridade) != 1)
        return recusado("the queue is full (" + std::to_string(CAPACIDADE_FILA) + " patients)");
    return mudanca();
}

Resultado retira(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (retira_FilaPrio(fp, p.nome, &p.prioridade) != 1) return recusado("the queue is empty");
    return mudanca(true, entrada_de(p.prioridade, p.nome));
}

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
    if (consultaPaciente_FilaPrio(fp, p.nome, &antes) != 1) return ausente(p);
    alteraPrioridade_FilaPrio(fp, p.nome, p.prioridade);
    return mudanca(antes != p.prioridade);
}

Resultado remove(FilaPrio *fp, Pedido &p, std::FILE *) {
    if (removePaciente_FilaPrio(fp, p.nome) != 1) return ausente(p);
    return mudanca();
}

Resultado lista(FilaPrio *fp, Pedido &, std::FILE *saida) {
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

Resultado chamadas(FilaPrio *, Pedido &p, std::FILE *) {
    if (p.base == nullptr) return recusado("calls are recorded only in a base (--base FILE)");
    std::vector<Chamada> lista;
    if (std::string problema = p.base->chamadas(chamadas_listadas, -1, lista); !problema.empty())
        return recusado("cannot read the calls: " + problema);
    std::string texto;
    for (const Chamada &c : lista) {
        const std::time_t quando = static_cast<std::time_t>(c.quando);
        char hora[16] = "??:??:??";
#ifdef _WIN32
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

Resultado ajuda(FilaPrio *, Pedido &, std::FILE *);

Resultado sai(FilaPrio *, Pedido &, std::FILE *) {
    Resultado r;
    r.sai = true;
    return r;
}

constexpr bool muda = true, fixa = false;
constexpr bool listagem = true, guardada = false;

constexpr Comando comandos[] = {
    {"insere", Argumentos::prioridade_e_nome, muda, guardada, insere, "insere PRIORIDADE NOME",
     "adds a patient"},
    {"retira", Argumentos::nenhum, muda, guardada, retira, "retira",
     "removes the front and prints it"},
    {"consulta", Argumentos::nenhum, fixa, guardada, consulta, "consulta", "prints the front"},
    {"busca", Argumentos::nome, fixa, guardada, busca, "busca NOME",
     "prints the patient's priority"},
    {"altera", Argumentos::prioridade_e_nome, muda, guardada, altera, "altera PRIORIDADE NOME",
     "changes the patient's priority"},
    {"remove", Argumentos::nome, muda, guardada, remove, "remove NOME", "takes the patient out"},
    {"lista", Argumentos::nenhum, fixa, listagem, lista, "lista", "the calling order"},
    {"heap", Argumentos::nenhum, fixa, listagem, heap, "heap", "the heap array"},
    {"arvore", Argumentos::nenhum, fixa, listagem, arvore, "arvore", "the heap drawn as a tree"},
    {"tamanho", Argumentos::nenhum, fixa, guardada, tamanho, "tamanho",
     "how many are waiting, of " EM_TEXTO(CAPACIDADE_FILA)},
    {"chamadas", Argumentos::nenhum, fixa, guardada, chamadas, "chamadas",
     "the latest calls, with a base"},
    {"ajuda", Argumentos::nenhum, fixa, guardada, ajuda, "ajuda", "this list"},
    {"sai", Argumentos::nenhum, fixa, guardada, sai, "sai", "ends"},
};

Resultado ajuda(FilaPrio *, Pedido &, std::FILE *) {
    std::string texto;
    for (const Comando &c : comandos) {
        char linha[80];
        std::snprintf(linha, sizeof linha, "%-24s%s\n", c.uso, c.faz);
        texto += linha;
    }
    return feito(texto);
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

}  // namespace

const Comando *procura_comando(std::string_view palavra) {
    for (const Comando &c : comandos) {
        if (c.palavra == palavra) return &c;
    }
    return nullptr;
}

Resultado faz_linha(FilaPrio *fp, std::string_view linha, bool longa, Modo modo, Pedido &pedido,
                    std::FILE *saida) {
    std::string recusa = problema_da_linha(linha, longa);
    if (recusa.empty()) recusa = interpreta(linha, pedido);
    if (!recusa.empty()) return recusado(recusa);
    const bool muda_a_fila = pedido.comando != nullptr && pedido.comando->muda;
    if (modo == Modo::reproducao && !muda_a_fila) return recusado("not a change to the queue");
    if (pedido.comando == nullptr) return feito();
    return pedido.comando->executa(fp, pedido, saida);
}

bool e_listagem(std::string_view linha) {
    const Comando *comando = procura_comando(primeira_palavra(linha));
    return comando != nullptr && comando->listagem;
}

bool escreve_arvore(const FilaPrio *fp, std::FILE *saida) {
    return desenha(fp, 0, "", "", "", saida);
}

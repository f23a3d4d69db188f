// SPDX-License-Identifier: MIT
// Random programs over the queue, for its tests and its fuzzer, and each
// call checked against the plain queue of modelo.h: every operation, on few
// names so that they repeat, names too long or with no terminator, raw
// bytes now and then, and outputs left NULL, which are then not written.
// Fonte gives bytes with byte() and picks from an array with um_de(); the
// priorities come from a callable of the caller's, which sets how often
// they tie.
#ifndef TESTES_OPERACOES_H
#define TESTES_OPERACOES_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "FilaPrioridadeHeap.h"
#include "listagem.h"
#include "modelo.h"

namespace operacoes {

enum class Tipo {
    insere,
    remove,
    retira,
    consulta,
    consulta_prioridade,
    consulta_paciente,
    altera,
    remove_paciente,
    consulta_posicao,
    em_ordem
};

struct Operacao {
    Tipo tipo;
    std::string nome;     // its bytes: a NUL among them ends the name early
    bool sem_terminador;  // given in a block of its own size, with no NUL at all
    std::int32_t prio;
    int posicao;
    bool sem_nome, sem_prio;  // outputs passed as NULL
};

// Names that repeat, and one too long, which every operation refuses.
inline const char *const nomes_curtos[] = {"Ana", "Bia",       "Caio",
                                           "",    "Ana Maria", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};

template <class Fonte, class Prioridade>
Operacao sorteia(Fonte &r, Prioridade &&prioridade) {
    Operacao op{};
    const std::uint8_t tipo = r.byte() % 16;
    // Most often a short name; now and then up to 40 raw bytes, without
    // line ends, which the listing could not be read back through.
    if (r.byte() % 8) {
        op.nome = r.um_de(nomes_curtos);
    } else {
        for (std::size_t n = r.byte() % 41; n > 0; n--) {
            const char c = static_cast<char>(r.byte());
            op.nome += c == '\n' ? ' ' : c;
        }
    }
    op.sem_terminador = op.nome.size() >= TAMANHO_NOME_FILA && r.byte() % 2;
    op.sem_nome = r.byte() % 4 == 0;
    op.sem_prio = r.byte() % 4 == 0;
    op.posicao = static_cast<int>(r.byte() % 128) - 20;
    if (tipo < 4) {
        op.tipo = Tipo::insere;
    } else if (tipo < 6) {
        op.tipo = Tipo::remove;
    } else if (tipo < 10) {
        const Tipo tipos[] = {Tipo::retira, Tipo::consulta, Tipo::consulta_prioridade,
                              Tipo::consulta_paciente};
        op.tipo = tipos[tipo - 6];
    } else if (tipo < 12) {
        op.tipo = Tipo::altera;
    } else {
        const Tipo tipos[] = {Tipo::remove_paciente, Tipo::consulta_posicao, Tipo::em_ordem,
                              Tipo::em_ordem};
        op.tipo = tipos[tipo - 12];
    }
    if (op.tipo == Tipo::insere || op.tipo == Tipo::altera) op.prio = prioridade();
    return op;
}

// What an operation did to the queue, for a caller that keeps more books.
struct Efeito {
    std::optional<std::string> entrou, saiu;
    bool pela_frente = false;  // the entry that left was the front
    bool alterou = false;
};

// Carries out op on fp and on the model (NULL for the null handle, which
// every operation refuses); "" when results, outputs and the array itself
// agree, else what did not.
inline std::string aplica(FilaPrio *fp, FilaModelo *modelo, const Operacao &op,
                          Efeito *efeito = nullptr) {
    constexpr char sentinela = 0x5A;
    constexpr int prio_sentinela = 0x5A5A5A5A;
    Efeito nada;
    Efeito &e = efeito ? *efeito : nada;
    e = Efeito{};
    char nome[TAMANHO_NOME_FILA];
    std::memset(nome, sentinela, sizeof nome);
    int prio = prio_sentinela;
    char *pnome = op.sem_nome ? nullptr : nome;
    int *pprio = op.sem_prio ? nullptr : &prio;
    // The name in a block of its own size, with its terminator or none: the
    // sanitizers' build sees a byte read past it. The queue reads it up to
    // its first NUL, and refuses it with no NUL in its room.
    std::unique_ptr<char[]> dado(new char[op.nome.size() + !op.sem_terminador]);
    std::memcpy(dado.get(), op.nome.c_str(), op.nome.size() + !op.sem_terminador);
    const std::string lido(dado.get(), strnlen(dado.get(), TAMANHO_NOME_FILA));

    std::optional<FilaModelo::Entrada> entregue;  // what the outputs must hold
    std::string falha;
    auto confere = [&](bool certo, const char *o_que) {
        if (!certo && falha.empty()) falha = o_que;
    };
    switch (op.tipo) {
        case Tipo::insere: {
            const bool aceita = modelo && modelo->insere(lido, op.prio);
            confere(insere_FilaPrio(fp, dado.get(), op.prio) == aceita, "insere_FilaPrio's result");
            if (aceita) e.entrou = lido;
            break;
        }
        case Tipo::remove: {
            const std::optional<FilaModelo::Entrada> saiu =
                modelo ? modelo->retira() : std::nullopt;
            confere(remove_FilaPrio(fp) == saiu.has_value(), "remove_FilaPrio's result");
            if (saiu) e.saiu = saiu->nome;
            e.pela_frente = saiu.has_value();
            break;
        }
        case Tipo::retira:
            entregue = modelo ? modelo->retira() : std::nullopt;
            confere(retira_FilaPrio(fp, pnome, pprio) == entregue.has_value(),
                    "retira_FilaPrio's result");
            if (entregue) e.saiu = entregue->nome;
            e.pela_frente = entregue.has_value();
            break;
        case Tipo::consulta: {
            const std::string *frente = modelo ? modelo->frente() : nullptr;
            if (frente && pnome) entregue = FilaModelo::Entrada{*frente, prio_sentinela};
            confere(consulta_FilaPrio(fp, pnome) == entregue.has_value(),
                    "consulta_FilaPrio's result");
            break;
        }
        case Tipo::consulta_prioridade: {
            const int *frente = modelo ? modelo->prioridade_frente() : nullptr;
            if (frente && pprio) entregue = FilaModelo::Entrada{"", *frente};
            confere(consultaPrioridade_FilaPrio(fp, pprio) == entregue.has_value(),
                    "consultaPrioridade_FilaPrio's result");
            break;
        }
        case Tipo::consulta_paciente: {
            const std::optional<int> achada = modelo ? modelo->prioridade_de(lido) : std::nullopt;
            if (achada) entregue = FilaModelo::Entrada{"", *achada};
            confere(consultaPaciente_FilaPrio(fp, dado.get(), pprio) == achada.has_value(),
                    "consultaPaciente_FilaPrio's result");
            break;
        }
        case Tipo::altera: {
            const bool achou = modelo && modelo->altera(lido, op.prio);
            confere(alteraPrioridade_FilaPrio(fp, dado.get(), op.prio) == achou,
                    "alteraPrioridade_FilaPrio's result");
            e.alterou = achou;
            break;
        }
        case Tipo::remove_paciente: {
            const bool achou = modelo && modelo->remove_paciente(lido);
            confere(removePaciente_FilaPrio(fp, dado.get()) == achou,
                    "removePaciente_FilaPrio's result");
            if (achou) e.saiu = lido;
            break;
        }
        case Tipo::consulta_posicao: {
            const FilaModelo::Entrada *na = modelo ? modelo->na_posicao(op.posicao) : nullptr;
            if (na) entregue = *na;
            confere(consultaPosicao_FilaPrio(fp, op.posicao, pnome, pprio) == (na != nullptr),
                    "consultaPosicao_FilaPrio's result");
            break;
        }
        case Tipo::em_ordem:
            confere(listagem_em_ordem(fp) == (modelo ? modelo->listagem_em_ordem() : ""),
                    "the calling order listed");
            break;
    }
    // Each output holds what was delivered, the name with its terminator
    // and not one byte more, or is left as it was.
    const bool com_nome = entregue && pnome && op.tipo != Tipo::consulta_prioridade &&
                          op.tipo != Tipo::consulta_paciente;
    if (com_nome) {
        confere(nome == entregue->nome, "the name delivered");
        for (std::size_t i = entregue->nome.size() + 1; i < sizeof nome; i++)
            confere(nome[i] == sentinela, "the bytes past the name delivered");
    } else {
        for (const char c : nome)
            confere(c == sentinela, "a name buffer that was not to be written");
    }
    const bool com_prio = entregue && pprio && op.tipo != Tipo::consulta && op.tipo != Tipo::remove;
    confere(prio == (com_prio ? entregue->prio : prio_sentinela), "the priority delivered");
    confere(listagem(fp) == (modelo ? modelo->listagem() : ""), "the heap array");
    return falha;
}

}  // namespace operacoes

#endif

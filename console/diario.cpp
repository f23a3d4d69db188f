// SPDX-License-Identifier: MIT
#include "diario.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "faz_linha.h"
#include "gramatica.h"
#include "insercoes.h"
#include "linhas.h"

namespace {

const char *plural(std::uint64_t n, const char *um, const char *varios) {
    return n == 1 ? um : varios;
}

// What a storage's result says, for a message: the system's reason, or
// what one of the storage's own codes means.
std::string motivo_do_diario(int erro) {
    switch (erro) {
        case diario_substituido:
            return "it was removed or replaced";
        case diario_sem_grupo:
            return "a new file cannot be given its group";
        default:
            return std::strerror(erro);
    }
}

}  // namespace

bool Diario::tranca(std::FILE *erros) {
    const int tranca = armazem_->tranca();
    if (tranca == EWOULDBLOCK || tranca == EAGAIN) {
        std::fprintf(erros, "fila_triagem: journal %s is in use by another console\n",
                     nome_.c_str());
        return false;
    }
    if (tranca != 0) {
        std::fprintf(erros, "fila_triagem: cannot lock the journal %s: %s\n", nome_.c_str(),
                     motivo_do_diario(tranca).c_str());
        return false;
    }
    return true;
}

bool Diario::abre(FilaPrio *fp, std::FILE *erros) {
    return tranca(erros) && reproduz(fp, erros) && reescreve_se_longo(fp, erros);
}

bool Diario::reproduz(FilaPrio *fp, std::FILE *erros) {
    // The same step as for any line, in the mode that allows only changes:
    // a journal holds nothing else.
    Armazem &armazem = *armazem_;
    EmBlocos fonte([&armazem](char *destino, std::size_t n, std::size_t &lidos) {
        return armazem.le(destino, n, lidos);
    });
    std::uint64_t numero = 0, mudancas = 0, guardado = 0;
    std::string ultima, chamado;
    bool aceito = true;
    const Lido lido = percorre_linhas(
        fonte, [] { return true; },
        [&](const Linha &linha) {
            numero++;
            if (!linha.com_fim) {
                // A crash in the middle of a write, whatever it left: zeros, or
                // a line cut short or run long. That change was never
                // acknowledged.
                int erro = armazem.corta(guardado);
                if (erro == 0) erro = armazem.sincroniza();
                if (erro != 0) {
                    std::fprintf(erros, "fila_triagem: cannot cut the journal %s: %s\n",
                                 nome_.c_str(), motivo_do_diario(erro).c_str());
                    aceito = false;
                    return false;
                }
                std::fprintf(erros,
                             "fila_triagem: journal %s: line %llu has no line end, as a crash "
                             "leaves it: its %llu bytes were cut off\n",
                             nome_.c_str(), static_cast<unsigned long long>(numero),
                             static_cast<unsigned long long>(linha.bytes));
                return false;
            }
            Pedido pedido;
            const Resultado resultado =
                faz_linha(fp, linha.texto, linha.longa, Modo::reproducao, pedido, nullptr);
            if (!resultado.recusa.empty()) {
                std::fprintf(erros,
                             "fila_triagem: journal %s: line %llu: %s; damaged, or not a journal: "
                             "left as it is\n",
                             nome_.c_str(), static_cast<unsigned long long>(numero),
                             resultado.recusa.c_str());
                aceito = false;
                return false;
            }
            guardado += linha.bytes;
            mudancas++;
            ultima = canonica(pedido);
            ultima.pop_back();
            // Of the changes, only one that calls a patient prints anything.
            chamado.clear();
            if (!resultado.texto.empty())
                chamado = ", which called " + cita(pedido.nome) + " (priority " +
                          std::to_string(pedido.prioridade) + ")";
            return true;
        });
    if (lido == Lido::erro) {
        std::fprintf(erros, "fila_triagem: cannot read the journal %s: %s\n", nome_.c_str(),
                     motivo_do_diario(fonte.erro()).c_str());
        return false;
    }
    if (!aceito) return false;
    tamanho_ = guardado;
    linhas_ = mudancas;
    if (mudancas > 0) {
        const int esperam = tamanho_FilaPrio(fp);
        std::fprintf(erros,
                     "fila_triagem: journal %s: %llu %s replayed, %d %s waiting; the last: %s%s\n",
                     nome_.c_str(), static_cast<unsigned long long>(mudancas),
                     plural(mudancas, "change", "changes"), esperam,
                     plural(static_cast<std::uint64_t>(esperam), "patient", "patients"),
                     cita(ultima).c_str(), chamado.c_str());
    }
    // A crash between a sync and the emptying that follows leaves a
    // journal that replays to the empty queue.
    if (guardado > 0 && estaVazia_FilaPrio(fp) && armazem.corta(0) == 0) {
        tamanho_ = linhas_ = 0;
        armazem.sincroniza();
    }
    return true;
}

int Diario::acrescenta(const std::string &linhas, std::uint64_t n, const FilaPrio *fp) {
    int erro = armazem_->acrescenta(linhas);
    if (erro == 0) erro = armazem_->sincroniza();
    // Kept in a file that its name no longer names, a change would not
    // come back at the next start.
    if (erro == 0) erro = armazem_->confere_nome();
    if (erro != 0) return erro;
    tamanho_ += linhas.size();
    linhas_ += n;
    // No earlier change can matter once the queue is empty, ties included.
    // Cutting is not needed for the change to be kept: whatever a failure
    // or a crash here leaves, it replays to the empty queue.
    if (estaVazia_FilaPrio(fp) && armazem_->corta(0) == 0) {
        tamanho_ = linhas_ = 0;
        armazem_->sincroniza();
    }
    return 0;
}

void Diario::muda(const Pedido &pedido, std::uint64_t numero) {
    if (por_guardar_.empty()) primeira_ = numero;
    ultima_ = numero;
    por_guardar_ += canonica(pedido);
    linhas_por_guardar_++;
}

bool Diario::guarda(const FilaPrio *fp, std::FILE *erros) {
    if (por_guardar_.empty()) return true;
    const int erro = acrescenta(por_guardar_, linhas_por_guardar_, fp);
    por_guardar_.clear();
    linhas_por_guardar_ = 0;
    if (erro == 0) {
        lotes_desde_a_reescrita_++;
        return true;
    }
    // Nothing of the batch may be replayed: none of it is acknowledged.
    const int corte = armazem_->corta(tamanho_);
    if (corte == 0) armazem_->sincroniza();
    std::string motivo = motivo_do_diario(erro);
    if (corte != 0)
        motivo +=
            ", and it could not be cut back: it may come back when the journal is "
            "replayed";
    const auto primeira = static_cast<unsigned long long>(primeira_);
    const auto ultima = static_cast<unsigned long long>(ultima_);
    if (primeira == ultima)
        std::fprintf(erros,
                     "fila_triagem: line %llu: cannot keep the change in the "
                     "journal %s: %s\n",
                     primeira, nome_.c_str(), motivo.c_str());
    else
        std::fprintf(erros,
                     "fila_triagem: lines %llu to %llu: cannot keep the changes "
                     "in the journal %s: %s\n",
                     primeira, ultima, nome_.c_str(), motivo.c_str());
    return false;
}

std::uint64_t Diario::comprimento_de_reescrita(const FilaPrio *fp) const {
    // Rewriting costs about as much as writing one line per patient and
    // three syncs; waiting for four lines per patient, plus the allowance,
    // keeps that a small share of the changes it saves replaying.
    return 4 * static_cast<std::uint64_t>(tamanho_FilaPrio(fp)) + folga_;
}
bool Diario::reescreve_se_longo(const FilaPrio *fp, std::FILE *erros) {
    if (linhas_ <= comprimento_de_reescrita(fp) || linhas_ < proxima_reescrita_) return true;
    // A rewrite that cannot be made (a folder the user cannot write to) is
    // tried again once the journal is twice as long: a few times over a
    // day, not every few lines.
    proxima_reescrita_ = 2 * linhas_;
    const auto esperam = static_cast<std::uint64_t>(tamanho_FilaPrio(fp));
    const std::string texto = diario_curto(fp);
    if (texto.empty()) return true;
    const int erro = armazem_->substitui(texto);
    if (erro == diario_perdido) {
        // Whatever was acknowledged is in the journal, which is no longer ours.
        std::fprintf(erros,
                     "fila_triagem: journal %s: cannot rewrite it shorter, nor take it back: "
                     "another console may have it; every change so far is kept in it\n",
                     nome_.c_str());
        return false;
    }
    if (erro == diario_substituido) {
        // The file under the name is another console's, or a user's.
        std::fprintf(erros,
                     "fila_triagem: journal %s: cannot rewrite it shorter: %s; the file under "
                     "that name is left as it is\n",
                     nome_.c_str(), motivo_do_diario(erro).c_str());
        return false;
    }
    if (erro != 0) {
        // The journal is as long as it was, and whole.
        if (!reescrita_recusada_)
            std::fprintf(erros,
                         "fila_triagem: journal %s: cannot rewrite it shorter: %s; it is kept "
                         "as it is\n",
                         nome_.c_str(), motivo_do_diario(erro).c_str());
        reescrita_recusada_ = true;
        return true;
    }
    tamanho_ = texto.size();
    linhas_ = esperam;
    proxima_reescrita_ = 0;
    reescrita_recusada_ = false;
    lotes_desde_a_reescrita_ = 0;
    // Until the folder is synced, a power cut may bring back the old file
    // under the name, without any change kept after this one.
    if (const int erro_da_pasta = armazem_->sincroniza_pasta(); erro_da_pasta != 0) {
        std::fprintf(erros, "fila_triagem: cannot keep the journal %s rewritten: %s\n",
                     nome_.c_str(), motivo_do_diario(erro_da_pasta).c_str());
        return false;
    }
    return true;
}

bool Diario::no_limite(const FilaPrio *fp) const {
    // Not while a rewrite that failed waits to be tried again, or every
    // line from here on would be a batch of its own.
    const std::uint64_t linhas = linhas_ + linhas_por_guardar_;
    return linhas >= comprimento_de_reescrita(fp) + limite_do_diario &&
           linhas >= proxima_reescrita_;
}

bool Diario::segue(const FilaPrio *fp, std::FILE *erros, bool esperam) {
    // A rewrite costs two syncs and a batch one: made after every other
    // batch at most, it costs a script at most two syncs a block read. A
    // rewrite is never due one change after the last, so lines read one at
    // a time are not held back by this.
    if (no_limite(fp) || (!esperam && lotes_desde_a_reescrita_ >= 2))
        return reescreve_se_longo(fp, erros);
    return true;
}

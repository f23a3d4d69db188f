// SPDX-License-Identifier: MIT
#include "diario.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
        case diario_sem_acesso:
            return "a new file cannot be given its access control list or security label";
        case diario_com_links:
            return "its file has another name (a hard link)";
        default:
            return std::strerror(erro);
    }
}

// The most a rewrite writes: one insere a patient, each of the longest.
constexpr std::size_t maior_diario_curto =
    CAPACIDADE_FILA * (sizeof "insere -2147483648 " + TAMANHO_NOME_FILA);

}  // namespace

bool Diario::tranca(std::FILE *erros) {
    const int tranca = armazem_->tranca();
    if (tranca == EWOULDBLOCK || tranca == EAGAIN) {
        std::fprintf(erros, "fila_triagem: journal %s is in use by another console\n",
                     nome_.c_str());
        return false;
    }
    if (tranca == diario_com_links) {
        std::fprintf(erros,
                     "fila_triagem: journal %s: its file has another name (a hard link), where "
                     "another console would keep a queue of its own: left as it is\n",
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

Abertura Diario::abre(FilaPrio *fp, std::FILE *erros) {
    if (!tranca(erros) || !reproduz(fp, erros)) return Abertura::recusada;
    confere_sobras(fp, erros);
    return reescreve_se_longo(fp, erros) ? Abertura::aberta : Abertura::parada;
}

void Diario::confere_sobras(const FilaPrio *fp, std::FILE *erros) {
    const auto e_copia = [this, fp](const Leitura &le) { return this->e_copia(le, fp); };
    for (const Sobra &sobra : armazem_->sobras(e_copia)) {
        if (!sobra.guardada.empty())
            std::fprintf(erros,
                         "fila_triagem: journal %s: %s may hold changes the journal does not: kept "
                         "as %s\n",
                         nome_.c_str(), cita(sobra.nome).c_str(), cita(sobra.guardada).c_str());
        else
            std::fprintf(erros,
                         "fila_triagem: journal %s: %s may hold changes the journal does not: "
                         "left as it is: %s\n",
                         nome_.c_str(), cita(sobra.nome).c_str(),
                         motivo_do_diario(sobra.erro).c_str());
    }
}

bool Diario::e_copia(const Leitura &le, const FilaPrio *fp) const {
    // A new file that never took the name: a prefix of the inserts that
    // rebuild the queue, as far as it was written.
    const std::string curto = diario_curto(fp);
    bool prefixo = true;
    std::size_t lidos_ate_aqui = 0;
    EmBlocos fonte([&](char *destino, std::size_t n, std::size_t &lidos) {
        const int erro = le(destino, n, lidos);
        if (erro == 0) {
            prefixo = prefixo && lidos <= curto.size() - std::min(lidos_ate_aqui, curto.size()) &&
                      curto.compare(lidos_ate_aqui, lidos, destino, lidos) == 0;
            lidos_ate_aqui += lidos;
        }
        return erro;
    });
    // Or the journal a rewrite replaced, left under the new file's name: a
    // journal whose queue the inserts that begin this one rebuild, its torn
    // last line, never acknowledged, left out as a replay leaves it.
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    bool inteira = fila != nullptr;
    const Lido lido = percorre_linhas(
        fonte, [] { return true; },
        [&](const Linha &linha) {
            Pedido pedido;
            inteira = inteira && (!linha.com_fim || faz_linha(fila.get(), linha.texto, linha.longa,
                                                              Modo::reproducao, pedido, nullptr)
                                                        .recusa.empty());
            // Read to its end all the same, for the prefix.
            return true;
        });
    if (lido == Lido::erro) return false;
    if (prefixo) return true;
    if (!inteira) return false;
    const std::string refeito = diario_curto(fila.get());
    if (refeito.empty() && tamanho_FilaPrio(fila.get()) > 0) return false;
    return inicio_.compare(0, refeito.size(), refeito) == 0;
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
            Resultado resultado =
                faz_linha(fp, linha.texto, linha.longa, Modo::reproducao, pedido, nullptr);
            // A page of zeros that a file system left inside a batch makes
            // a line too long to keep: its zeros are what it holds.
            if (linha.longa && linha.com_nul)
                resultado.recusa = problema_da_linha(std::string_view("", 1), false);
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
            if (inicio_.size() < maior_diario_curto) inicio_ += ultima;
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
        inicio_.clear();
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
    std::string deixado;
    const int erro = armazem_->substitui(texto, deixado);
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
    if (erro == diario_desencontrado || erro == diario_fora_do_lugar) {
        // Another console's rewrite met this one: whatever came under the
        // name is left, and nothing is removed.
        std::fprintf(erros,
                     "fila_triagem: journal %s: cannot rewrite it shorter: it was removed or "
                     "replaced; %s, and %s is left as %s\n",
                     nome_.c_str(),
                     erro == diario_desencontrado
                         ? "the file under that name is put back"
                         : "the file under that name could not be put back",
                     erro == diario_desencontrado ? "a file that came under it meanwhile"
                                                  : "the file found there",
                     cita(deixado).c_str());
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
    // Lines read one at a time are a batch each, and a rewrite is due no
    // sooner than folga changes after the last: a smaller allowance (a test
    // build's, which rewrites as soon as it can) allows one as often as
    // every other batch, so that the pace never holds them back.
    const std::uint64_t lotes = std::min(lotes_por_reescrita, folga_ + 2);
    if (no_limite(fp) || (!esperam && lotes_desde_a_reescrita_ >= lotes))
        return reescreve_se_longo(fp, erros);
    return true;
}

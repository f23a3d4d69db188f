// SPDX-License-Identifier: MIT
#include "diario.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "arranjo.h"
#include "comandos.h"
#include "gramatica.h"
#include "linhas.h"

namespace {

const char *plural(std::uint64_t n, const char *um, const char *varios) {
    return n == 1 ? um : varios;
}

// Reads texto's bytes as a storage would, from the start on.
class DoTexto {
public:
    explicit DoTexto(std::string_view texto) : texto_(texto) {}
    int operator()(char *destino, std::size_t n, std::size_t &lidos) {
        lidos = texto_.copy(destino, n);
        texto_.remove_prefix(lidos);
        return 0;
    }

private:
    std::string_view texto_;
};

}  // namespace

void Lote::muda(const std::string &mudanca, std::uint64_t numero) {
    if (mudancas_.empty()) primeira_mudanca_ = numero;
    ultima_mudanca_ = numero;
    mudancas_ += mudanca;
    linhas_mudadas_++;
}

void Lote::retem(std::string resultado, std::string recusa, std::uint64_t numero) {
    linhas_++;
    if (!resultado.empty() || !recusa.empty()) {
        saida_ += resultado.size() + recusa.size();
        retidas_.push_back({std::move(resultado), std::move(recusa), numero});
    }
}

void Lote::guardado() {
    mudancas_.clear();
    linhas_mudadas_ = 0;
}

std::vector<Lote::Retida> Lote::tira_retidas() {
    std::vector<Retida> retidas;
    retidas.swap(retidas_);
    linhas_ = saida_ = 0;
    return retidas;
}

void Lote::descarta() {
    guardado();
    tira_retidas();
}

std::string diario_curto(const FilaPrio *fp) {
    const std::vector<Paciente> arranjo = arranjo_de(fp);
    std::string texto;
    for (const Paciente &p : ordem_de_insercao(arranjo))
        texto += "insere " + std::to_string(p.prioridade) + " " + p.nome + "\n";
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> refeita(cria_FilaPrio(),
                                                                  &libera_FilaPrio);
    if (refeita == nullptr) return "";
    // A line refused leaves its patient out of the array rebuilt.
    EmBlocos fonte{DoTexto(texto)};
    percorre_linhas(
        fonte, [] { return true; },
        [&](const Linha &linha) {
            Pedido pedido;
            faz_linha(refeita.get(), linha.texto, linha.longa, Modo::reproducao, pedido, nullptr);
            return true;
        });
    return arranjo_de(refeita.get()) == arranjo ? texto : "";
}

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
    if (!tranca(erros)) return false;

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
                                 nome_.c_str(), std::strerror(erro));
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
                     std::strerror(fonte.erro()));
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

bool Diario::guarda(const Lote &lote, const FilaPrio *fp, std::FILE *erros) {
    if (lote.mudancas().empty()) return true;
    const int erro = acrescenta(lote.mudancas(), lote.linhas_mudadas(), fp);
    if (erro == 0) {
        lotes_desde_a_reescrita_++;
        return true;
    }
    // Nothing of the batch may be replayed: none of it is acknowledged.
    const int corte = armazem_->corta(tamanho_);
    if (corte == 0) armazem_->sincroniza();
    std::string motivo =
        erro == diario_substituido ? "it was removed or replaced" : std::strerror(erro);
    if (corte != 0)
        motivo +=
            ", and it could not be cut back: it may come back when the journal is "
            "replayed";
    const auto primeira = static_cast<unsigned long long>(lote.primeira_mudanca());
    const auto ultima = static_cast<unsigned long long>(lote.ultima_mudanca());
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
    std::unique_ptr<Armazem> novo;
    int erro = armazem_->cria_substituto(novo);
    if (erro == 0) erro = novo->acrescenta(texto);
    if (erro == 0) erro = novo->sincroniza();
    // A lock belongs to a file, not to its name: locked only after the
    // rename, the new file could be taken by a second console in between.
    if (erro == 0) erro = novo->tranca();
    if (erro == 0) erro = armazem_->substitui(*novo);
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
                     nome_.c_str(), std::strerror(erro_da_pasta));
        return false;
    }
    return true;
}

bool Diario::no_limite(const FilaPrio *fp, std::uint64_t pendentes) const {
    // Not while a rewrite that failed waits to be tried again, or every
    // line from here on would be a batch of its own.
    const std::uint64_t linhas = linhas_ + pendentes;
    return linhas >= comprimento_de_reescrita(fp) + limite_do_diario &&
           linhas >= proxima_reescrita_;
}

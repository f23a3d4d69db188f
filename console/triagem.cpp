// SPDX-License-Identifier: MIT
#include "triagem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "entrada.h"

Triagem::Triagem(std::FILE *saida, std::FILE *erros, std::uint64_t numero)
    : fila_(cria_FilaPrio(), &libera_FilaPrio), saida_(saida), erros_(erros), numero_(numero) {}

bool Triagem::usa_diario(Armazem &armazem, const std::string &nome, std::uint64_t folga) {
    diario_.emplace(armazem, cita(nome), folga);
    const Abertura abertura = diario_->abre(fila_.get(), erros_);
    if (abertura == Abertura::aberta) return true;
    // Stopped by its rewrite, the console failed; refused, it never began.
    falhou_ = abertura == Abertura::parada;
    diario_.reset();
    return false;
}

bool Triagem::usa_base(Base &base, const std::string &nome) {
    mesa_.emplace(base, cita(nome));
    if (mesa_->abre(fila_.get(), erros_)) return true;
    mesa_.reset();
    return false;
}

bool Triagem::imprime(const Lote::Retida &retida) {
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
    return confere_escrita(erro);
}

bool Triagem::confere_escrita(int erro) {
    if (erro != 0) {
        std::fprintf(erros_, "fila_triagem: cannot write the output: %s\n", std::strerror(erro));
        falhou_ = true;
        return false;
    }
    return true;
}

bool Triagem::fecha_lote() { return entrega_lote(false); }

bool Triagem::entrega_lote(bool esperam) {
    if ((diario_ && !diario_->guarda(fila_.get(), erros_)) ||
        (mesa_ && !mesa_->conclui(fila_.get(), erros_))) {
        falhou_ = true;
        lote_.descarta();
        return false;
    }
    for (const Lote::Retida &retida : lote_.tira_retidas()) {
        if (!retida.recusa.empty()) falhou_ = true;
        if (!imprime(retida)) return false;
    }
    // Flushed once a batch, which is once a line when nothing is waiting,
    // so that a failed write is seen at the batch that made it.
    errno = 0;
    if (std::fflush(saida_) != 0 && !confere_escrita(errno != 0 ? errno : EIO)) return false;
    if (std::ferror(saida_) && !confere_escrita(EIO)) return false;
    if (diario_ && !diario_->segue(fila_.get(), erros_, esperam)) {
        falhou_ = true;
        return false;
    }
    return true;
}

bool Triagem::trata(std::string_view linha, bool longa, bool em_lote) {
    const std::uint64_t numero = numero_++;
    // Lines wait only with a journal or a base, whose sync they share.
    const bool esperam = em_lote && (diario_ || mesa_);
    // A listing is written as it is made: what is held goes before it.
    if (lote_.linhas() > 0 && e_listagem(linha) && !entrega_lote(true)) return false;
    Pedido pedido;
    pedido.base = mesa_ ? &mesa_->base() : nullptr;
    Resultado resultado;
    if (mesa_) resultado.recusa = mesa_->prepara(fila_.get(), linha);
    if (resultado.recusa.empty())
        resultado = faz_linha(fila_.get(), linha, longa, Modo::console, pedido, saida_);
    if (resultado.erro_de_escrita != 0) {
        std::fprintf(erros_, "fila_triagem: cannot write the output: %s\n",
                     std::strerror(resultado.erro_de_escrita));
        falhou_ = true;
        return false;
    }
    if (resultado.mudou && diario_) diario_->muda(pedido, numero);
    if (resultado.mudou && mesa_ && !mesa_->registra(pedido, numero, erros_)) {
        falhou_ = true;
        lote_.descarta();
        return false;
    }
    lote_.retem(std::move(resultado.texto), std::move(resultado.recusa), numero);
    // The batch ends where no line waits, at "sai", at what it may hold,
    // or where the journal must be kept at once.
    const std::size_t por_guardar = diario_ ? diario_->bytes_por_guardar() : 0;
    if ((!esperam || resultado.sai || (diario_ && diario_->no_limite(fila_.get())) ||
         lote_.bytes() + por_guardar >= maior_lote) &&
        !entrega_lote(esperam))
        return false;
    return !resultado.sai;
}

namespace {

template <class Fonte>
int roda_de(Fonte &fonte, Triagem &triagem, bool interativo, const char *origem) {
    std::FILE *saida = triagem.saida(), *erros = triagem.erros();
    const Lido lido = percorre_linhas(
        fonte,
        [&] {
            // Reading may wait for input: what is held is kept and printed first.
            if (!fonte.pronta() && !triagem.fecha_lote()) return false;
            if (interativo) std::fputs("> ", erros);
            return true;
        },
        [&](const Linha &linha) {
            // Ended by the end of input on a terminal, the line has no end of
            // its own: what answers it starts a line of its own.
            if (interativo && !linha.com_fim) std::fputs("\n", erros);
            return triagem.trata(linha.texto, linha.longa, !interativo);
        });
    if (lido == Lido::erro) {
        std::fflush(saida);
        std::fprintf(erros, "fila_triagem: cannot read %s: %s\n", origem,
                     std::strerror(fonte.erro()));
        return 2;
    }
    // The prompt is left on its line: end it, so a shell's starts afresh.
    if (lido == Lido::fim && interativo) std::fputs("\n", erros);
    return triagem.estado();
}

}  // namespace

void saudacao(std::FILE *erros) {
    std::fprintf(erros,
                 "fila_triagem: a waiting room of up to %d patients; ajuda lists the commands\n",
                 CAPACIDADE_FILA);
}

int roda_triagem(std::FILE *entrada, std::FILE *saida, std::FILE *erros, bool interativo,
                 const char *origem, Armazem *diario, const std::string &nome_diario,
                 std::uint64_t folga) {
    Triagem triagem(saida, erros);
    if (!triagem.criada()) {
        std::fprintf(erros, "fila_triagem: cannot create the queue: %s\n", std::strerror(ENOMEM));
        return 1;
    }
    if (diario != nullptr && !triagem.usa_diario(*diario, nome_diario, folga))
        return triagem.estado() == 1 ? 1 : 2;
    if (interativo) saudacao(erros);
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

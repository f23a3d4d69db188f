// SPDX-License-Identifier: MIT
#include "mesa.h"

#include "comandos.h"

namespace {

// linha is a copy of the caller's view, so taking its first word here leaves the caller's text
// whole.
const Comando *comando_de(std::string_view linha) {
    return procura_comando(primeira_palavra(linha));
}

void diz_falha(std::FILE *erros, std::uint64_t primeira, std::uint64_t ultima,
               const std::string &nome, const std::string &motivo) {
    if (primeira == ultima)
        std::fprintf(erros, "fila_triagem: line %llu: cannot keep the change in the base %s: %s\n",
                     static_cast<unsigned long long>(primeira), nome.c_str(), motivo.c_str());
    else
        std::fprintf(erros,
                     "fila_triagem: lines %llu to %llu: cannot keep the changes in the base %s: "
                     "%s\n",
                     static_cast<unsigned long long>(primeira),
                     static_cast<unsigned long long>(ultima), nome.c_str(), motivo.c_str());
}

}  // namespace

bool Mesa::abre(FilaPrio *fp, std::FILE *erros) {
    bool recarregou;
    // The false asks only to read: opening a desk does not take the base, as a change does in
    // prepara.
    if (const std::string problema = base_->atualiza(fp, false, recarregou); !problema.empty()) {
        std::fprintf(erros, "fila_triagem: cannot read the base %s: %s\n", nome_.c_str(),
                     problema.c_str());
        return false;
    }
    if (base_->so_leitura())
        std::fprintf(erros, "fila_triagem: base %s is read-only: every change will be refused\n",
                     nome_.c_str());
    return true;
}

std::string Mesa::prepara(FilaPrio *fp, std::string_view linha) {
    // A blank line, a comment or a word that is no command needs no queue.
    const Comando *comando = comando_de(linha);
    if (comando == nullptr) return "";
    bool recarregou;
    // For a change the base stays taken after this returns, until conclui keeps the batch or
    // desfaz drops it.
    const std::string problema = base_->atualiza(fp, comando->muda, recarregou);
    if (problema.empty()) return "";
    return (comando->muda ? "cannot change the base " : "cannot read the base ") + nome_ + ": " +
           problema;
}

bool Mesa::registra(const Pedido &pedido, std::uint64_t numero, std::FILE *erros) {
    std::string linha = canonica(pedido);
    // canonica ends its text with LF, and the base is given the line without it.
    if (!linha.empty() && linha.back() == '\n') linha.pop_back();
    // For a retira, pedido must by now hold the patient that was called, so this runs after the
    // line is carried out and not before.
    const Paciente chamado{pedido.prioridade, pedido.nome};
    const bool chama = pedido.forma == procura_comando("retira");
    if (primeira_ == 0) primeira_ = numero;
    ultima_ = numero;
    if (const std::string problema = base_->registra(linha, chama ? &chamado : nullptr);
        !problema.empty()) {
        // desfaz drops the earlier changes of the batch too, so the range is cleared with them and
        // the next change starts a new one.
        base_->desfaz();
        diz_falha(erros, numero, numero, nome_, problema);
        primeira_ = ultima_ = 0;
        return false;
    }
    return true;
}

bool Mesa::conclui(const FilaPrio *fp, std::FILE *erros) {
    // The range is copied and cleared before the base is asked, so the next batch starts afresh
    // whether this one is kept or not, and a failure can still name its lines.
    const std::uint64_t primeira = primeira_, ultima = ultima_;
    primeira_ = ultima_ = 0;
    if (const std::string problema = base_->conclui(fp); !problema.empty()) {
        diz_falha(erros, primeira, ultima, nome_, problema);
        return false;
    }
    return true;
}

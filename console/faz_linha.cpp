// SPDX-License-Identifier: MIT
#include "faz_linha.h"

#include <string>
#include <string_view>

namespace {

Resultado recusado(std::string motivo) {
    Resultado r;
    r.recusa = std::move(motivo);
    return r;
}

}  // namespace

Resultado faz_linha(FilaPrio *fp, std::string_view linha, bool longa, Modo modo, Pedido &pedido,
                    std::FILE *saida) {
    if (std::string recusa = problema_da_linha(linha, longa); !recusa.empty())
        return recusado(recusa);
    std::string_view resto = linha;
    const std::string_view palavra = palavra_do_comando(resto);
    const Comando *comando = nullptr;
    // An empty word means a blank line or a comment: comando stays null, which the console accepts
    // as nothing to do and a replay refuses.
    if (!palavra.empty()) {
        comando = procura_comando(palavra);
        if (comando == nullptr)
            return recusado("unknown command " + cita(palavra) + "; ajuda lists them");
        if (std::string recusa = le_argumentos(*comando, resto, pedido); !recusa.empty())
            return recusado(recusa);
    }
    // This stands before executa, so a line refused in a replay has not touched fp.
    if (modo == Modo::reproducao && (comando == nullptr || !comando->muda))
        return recusado("not a change to the queue");
    if (comando == nullptr) return {};
    return comando->executa(fp, pedido, saida);
}

bool e_listagem(std::string_view linha) {
    // Only this function's own view of linha is advanced. The arguments are not checked, so a
    // listing followed by stray words still counts as one.
    const Comando *comando = procura_comando(palavra_do_comando(linha));
    return comando != nullptr && comando->listagem;
}

// SPDX-License-Identifier: MIT
// The page's way into the console, compiled to WebAssembly: each command
// the page is given goes through the console's own loop, and the page
// reads the heap through the queue's own operations.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fluxo.h"
#include "triagem.h"

namespace {

struct Console {
    Fluxo saida, erros;
    Triagem triagem{saida.get(), erros.get()};
    std::string ultima_saida, ultimos_erros, texto;
};

std::unique_ptr<Console> console;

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

// A new console on an empty queue, lines counted from 1; 0 when the queue
// cannot be created.
EMSCRIPTEN_KEEPALIVE int pagina_recomeca() {
    console = std::make_unique<Console>();
    return console->triagem.criada() ? 1 : 0;
}

// Runs n bytes of commands, one or more lines, through the console's loop,
// as fila_triagem reads a script; returns the loop's status so far.
EMSCRIPTEN_KEEPALIVE int pagina_roda(const char *bytes, int n) {
    int estado = console->triagem.estado();
    if (n > 0) {
        std::string copia(bytes, static_cast<std::size_t>(n));
        std::FILE *entrada = fmemopen(copia.data(), copia.size(), "r");
        estado = 2;
        if (entrada != nullptr) {
            estado = roda_linhas(entrada, console->triagem, false, "the page");
            std::fclose(entrada);
        }
    }
    console->ultima_saida = console->saida.novo();
    console->ultimos_erros = console->erros.novo();
    return estado;
}

EMSCRIPTEN_KEEPALIVE const char *pagina_saida() { return console->ultima_saida.data(); }
EMSCRIPTEN_KEEPALIVE int pagina_tamanho_saida() {
    return static_cast<int>(console->ultima_saida.size());
}
EMSCRIPTEN_KEEPALIVE const char *pagina_erros() { return console->ultimos_erros.data(); }
EMSCRIPTEN_KEEPALIVE int pagina_tamanho_erros() {
    return static_cast<int>(console->ultimos_erros.size());
}

EMSCRIPTEN_KEEPALIVE const FilaPrio *pagina_fila() { return console->triagem.fila(); }

// The calling order, as lista writes it, and the tree, as arvore draws it.
EMSCRIPTEN_KEEPALIVE const char *pagina_em_ordem() {
    return escrito([](std::FILE *f) { escreveEmOrdem_FilaPrio(console->triagem.fila(), f); });
}
EMSCRIPTEN_KEEPALIVE const char *pagina_arvore() {
    return escrito([](std::FILE *f) { escreve_arvore(console->triagem.fila(), f); });
}
}

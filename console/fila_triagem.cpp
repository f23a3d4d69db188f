// SPDX-License-Identifier: MIT
// fila_triagem [--diario JOURNAL] [FILE]: the waiting-room console, reading
// its commands from FILE or from standard input, and keeping its queue in
// JOURNAL when asked.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "diario.h"
#include "triagem.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const char uso[] =
    "usage: fila_triagem [-d JOURNAL | --diario JOURNAL] [FILE]\n"
    "Runs waiting-room commands, one per line, read from FILE (- or none: standard\n"
    "input), until sai or the end of input. ajuda lists the commands.\n"
    "With a JOURNAL, the queue is rebuilt from it first, and each change is kept in\n"
    "it before it is acknowledged, so that a crash loses nothing acknowledged.\n"
    "Exit status: 0 when every line was carried out, 1 when any was refused or the\n"
    "output or the journal could not be written, 2 for a bad command line,\n"
    "unreadable input, or a journal in use, damaged or unreadable.\n";

int uso_errado(const std::string &motivo) {
    std::fprintf(stderr, "fila_triagem: %s\n%s", motivo.c_str(), uso);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const char *arquivo = nullptr;
    const char *diario = nullptr;
    bool so_arquivos = false;
    for (int i = 1; i < argc; i++) {
        const std::string_view argumento = argv[i];
        if (!so_arquivos && (argumento == "-h" || argumento == "--help")) {
            errno = 0;
            std::fputs(uso, stdout);
            if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
            std::fprintf(stderr, "fila_triagem: cannot write the output: %s\n",
                         std::strerror(errno != 0 ? errno : EIO));
            return 1;
        }
        if (!so_arquivos && argumento == "--") {
            so_arquivos = true;
        } else if (!so_arquivos && (argumento == "-d" || argumento == "--diario")) {
            if (i + 1 == argc) return uso_errado(std::string(argumento) + " needs a JOURNAL");
            if (diario != nullptr) return uso_errado("one JOURNAL at most");
            diario = argv[++i];
        } else if (!so_arquivos && argumento.size() > 1 && argumento[0] == '-') {
            return uso_errado("unknown option " + cita(argumento));
        } else if (arquivo != nullptr) {
            return uso_errado("one FILE at most");
        } else {
            arquivo = argv[i];
        }
    }

    std::FILE *entrada = stdin;
    std::string origem = "standard input";
    if (arquivo != nullptr && std::strcmp(arquivo, "-") != 0) {
        origem = cita(arquivo);
        entrada = std::fopen(arquivo, "r");
        if (entrada == nullptr) {
            std::fprintf(stderr, "fila_triagem: cannot open %s: %s\n", origem.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }
    // The input first: when it cannot be read, no journal is touched.
    std::unique_ptr<Armazem> armazem;
    if (diario != nullptr) {
        std::string problema;
        armazem = abre_diario(diario, problema);
        if (armazem == nullptr) {
            std::fprintf(stderr, "fila_triagem: cannot open the journal %s: %s\n",
                         cita(diario).c_str(), problema.c_str());
            if (entrada != stdin) std::fclose(entrada);
            return 2;
        }
    }

    const int estado = roda_triagem(entrada, stdout, stderr, isatty(fileno(entrada)) != 0,
                                    origem.c_str(), armazem.get(), diario ? diario : "");
    if (entrada != stdin) std::fclose(entrada);
    return estado;
}

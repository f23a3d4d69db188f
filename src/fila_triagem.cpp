// SPDX-License-Identifier: MIT
// fila_triagem [FILE]: the waiting-room console, reading its commands from
// FILE or from standard input.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "triagem.h"

#ifdef _WIN32
#include <io.h>
// The Windows C runtime spells these two POSIX calls with a leading underscore; the mapping lets
// main use one spelling on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

const char uso[] =
    "usage: fila_triagem [FILE]\n"
    "Runs waiting-room commands, one per line, read from FILE (- or none: standard\n"
    "input), until sai or the end of input. ajuda lists the commands.\n"
    "Exit status: 0 when every line was carried out, 1 when any was refused or the\n"
    "output could not be written, 2 for a bad command line or unreadable input.\n";

// Returns the exit status for a bad command line, so main can report and leave in one statement.
int uso_errado(const std::string &motivo) {
    std::fprintf(stderr, "fila_triagem: %s\n%s", motivo.c_str(), uso);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const char *arquivo = nullptr;
    bool so_arquivos = false;
    // Arguments are judged left to right and the first decisive one ends the run: "a b -h" is
    // refused at b, before -h is seen.
    for (int i = 1; i < argc; i++) {
        const std::string_view argumento = argv[i];
        if (!so_arquivos && (argumento == "-h" || argumento == "--help")) {
            std::fputs(uso, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!so_arquivos && argumento == "--") {
            // A lone "-" fails the size test and so counts as FILE. After "--" even "-h" names a
            // file, though "-" still means standard input.
            so_arquivos = true;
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
        // Quoted before fopen, so nothing comes between a failed open and the reading of errno.
        origem = cita(arquivo);
        entrada = std::fopen(arquivo, "r");
        if (entrada == nullptr) {
            std::fprintf(stderr, "fila_triagem: cannot open %s: %s\n", origem.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }
    // Only the input decides whether the session is interactive; redirecting the output does not
    // silence the prompts.
    const int estado =
        roda_triagem(entrada, stdout, stderr, isatty(fileno(entrada)) != 0, origem.c_str());
    if (entrada != stdin) std::fclose(entrada);
    return estado;
}

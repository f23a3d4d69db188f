// SPDX-License-Identifier: MIT
// fila_triagem [--diario JOURNAL] [FILE]: the waiting-room console, reading
// its commands from FILE or from standard input, and keeping its queue in
// JOURNAL when asked. fila_triagem --comandos: its command table, for the
// programs that list or check its commands.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "armazem.h"
#include "entrada.h"
#include "triagem.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

// A test build rewrites its journal sooner.
#ifndef FOLGA_DO_DIARIO
#define FOLGA_DO_DIARIO folga_do_diario
#endif

namespace {

const char uso_do_programa[] =
    "usage: fila_triagem [-d JOURNAL | --diario JOURNAL] [FILE]\n"
    "Runs waiting-room commands, one per line, read from FILE (- or none: standard\n"
    "input), until sai or the end of input. ajuda lists the commands.\n"
    "With a JOURNAL, the queue is rebuilt from it first, and each change is kept in\n"
    "it before it is acknowledged, so that a crash loses nothing acknowledged.\n"
    "Exit status: 0 when every line was carried out, 1 when any was refused or the\n"
    "output or the journal could not be written, 2 for a bad command line,\n"
    "unreadable input, or a journal in use, damaged or unreadable.\n"
    "--comandos prints the command table and exits: a header row, then a row a\n"
    "command, in the order ajuda lists them, fields separated by tabs.\n";

// The command table as --comandos prints it: the header names the fields,
// and a field holds no tab and no line end.
std::string tabela() {
    std::string texto = "palavra\tuso\targumentos\tmuda\tlistagem\toperacao\tfaz\tmostra\n";
    for (const Comando &c : tabela_de_comandos()) {
        std::string argumentos;
        for (const Argumento argumento : c.argumentos) {
            if (argumento == Argumento::nenhum) continue;
            if (!argumentos.empty()) argumentos += " ";
            argumentos += argumento == Argumento::prioridade ? "prioridade" : "nome";
        }
        texto += std::string(c.palavra) + "\t" + uso(c) + "\t" + argumentos + "\t" +
                 (c.muda ? "1" : "0") + "\t" + (c.listagem ? "1" : "0") + "\t" + c.operacao + "\t" +
                 c.faz + "\t" + c.mostra + "\n";
    }
    return texto;
}

// Writes texto on standard output for an option that prints and exits:
// its exit status, with one line on stderr when it could not be written.
int imprime_e_sai(const std::string &texto) {
    // The reason is taken from the call that failed.
    errno = 0;
    int erro = 0;
    if (std::fputs(texto.c_str(), stdout) == EOF || std::fflush(stdout) != 0) erro = errno;
    if (erro == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "fila_triagem: cannot write the output: %s\n",
                 std::strerror(erro != 0 ? erro : EIO));
    return 1;
}

int uso_errado(const std::string &motivo) {
    std::fprintf(stderr, "fila_triagem: %s\n%s", motivo.c_str(), uso_do_programa);
    return 2;
}

// What the command line asks for.
struct Pedida {
    const char *arquivo = nullptr;
    const char *diario = nullptr;
};

// Reads the command line into pedida; -1 when the console is to run, else
// the exit status, with what was printed for it.
int le_opcoes(int argc, char **argv, Pedida &pedida) {
    bool so_arquivos = false;
    for (int i = 1; i < argc; i++) {
        const std::string_view argumento = argv[i];
        if (!so_arquivos && (argumento == "-h" || argumento == "--help"))
            return imprime_e_sai(uso_do_programa);
        if (!so_arquivos && argumento == "--comandos") return imprime_e_sai(tabela());
        if (!so_arquivos && argumento == "--") {
            so_arquivos = true;
        } else if (!so_arquivos && (argumento == "-d" || argumento == "--diario")) {
            if (i + 1 == argc) return uso_errado(std::string(argumento) + " needs a JOURNAL");
            if (pedida.diario != nullptr) return uso_errado("one JOURNAL at most");
            pedida.diario = argv[++i];
            if (std::strcmp(pedida.diario, "-") == 0)
                return uso_errado("standard input cannot be a JOURNAL (./- names a file '-')");
        } else if (!so_arquivos && argumento.size() > 1 && argumento[0] == '-') {
            return uso_errado("unknown option " + cita(argumento));
        } else if (pedida.arquivo != nullptr) {
            return uso_errado("one FILE at most");
        } else {
            pedida.arquivo = argv[i];
        }
    }
    return -1;
}

// Opens the input named arquivo, standard input for none or -, and names
// it in origem; null, with the reason on stderr, when it cannot be read.
std::FILE *abre_entrada(const char *arquivo, std::string &origem) {
    std::FILE *entrada = stdin;
    origem = "standard input";
    if (arquivo != nullptr && std::strcmp(arquivo, "-") != 0) {
        origem = cita(arquivo);
        entrada = std::fopen(arquivo, "r");
        if (entrada == nullptr) {
            std::fprintf(stderr, "fila_triagem: cannot open %s: %s\n", origem.c_str(),
                         std::strerror(errno));
            return nullptr;
        }
    }
#ifndef _WIN32
    // The input first: when it cannot be read, no journal is touched. A
    // folder opens, and fails only at the first read.
    if (struct stat estado; fstat(fileno(entrada), &estado) == 0 && S_ISDIR(estado.st_mode)) {
        std::fprintf(stderr, "fila_triagem: cannot read %s: %s\n", origem.c_str(),
                     std::strerror(EISDIR));
        if (entrada != stdin) std::fclose(entrada);
        return nullptr;
    }
#endif
    return entrada;
}

// Opens the journal at diario, for a console reading entrada; null, with
// the reason on stderr, when it cannot be opened or is one of the
// console's own streams.
std::unique_ptr<Armazem> abre_o_diario(const char *diario, std::FILE *entrada) {
    std::string problema;
    std::unique_ptr<Armazem> armazem = abre_armazem(diario, problema);
    if (armazem == nullptr) {
        std::fprintf(stderr, "fila_triagem: cannot open the journal %s: %s\n", cita(diario).c_str(),
                     problema.c_str());
        return nullptr;
    }
    // The console would read back, or write into, its own journal.
    const struct {
        std::FILE *fluxo;
        const char *nome;
    } fluxos[] = {{entrada, "the input"}, {stdout, "standard output"}, {stderr, "standard error"}};
    for (const auto &fluxo : fluxos) {
        if (mesmo_arquivo(diario, fluxo.fluxo)) {
            std::fprintf(stderr, "fila_triagem: journal %s is the same file as %s: left as it is\n",
                         cita(diario).c_str(), fluxo.nome);
            return nullptr;
        }
    }
    return armazem;
}

}  // namespace

int main(int argc, char **argv) {
    Pedida pedida;
    if (const int estado = le_opcoes(argc, argv, pedida); estado >= 0) return estado;
    std::string origem;
    std::FILE *entrada = abre_entrada(pedida.arquivo, origem);
    if (entrada == nullptr) return 2;
    auto fecha = [&] {
        if (entrada != stdin) std::fclose(entrada);
    };
#ifndef _WIN32
    // Past a file size limit, a write fails with EFBIG, to be refused and
    // cut back, rather than the console killed half-way through a line.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::unique_ptr<Armazem> armazem;
    if (pedida.diario != nullptr) {
        armazem = abre_o_diario(pedida.diario, entrada);
        if (armazem == nullptr) {
            fecha();
            return 2;
        }
    }

    const int estado =
        roda_triagem(entrada, stdout, stderr, isatty(fileno(entrada)) != 0, origem.c_str(),
                     armazem.get(), pedida.diario ? pedida.diario : "", FOLGA_DO_DIARIO);
    fecha();
    return estado;
}

// SPDX-License-Identifier: MIT
// fila_triagem [--diario JOURNAL | --base BASE] [FILE]: the waiting-room
// console, reading its commands from FILE or from standard input, and
// keeping its queue in JOURNAL, or sharing it with other desks in BASE,
// when asked; fila_triagem --painel BASE: the calling screen.
// fila_triagem --comandos: its command table, for the programs that list
// or check its commands.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "armazem.h"
#include "base.h"
#include "entrada.h"
#include "insercoes.h"
#include "painel.h"
#include "triagem.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>

// A test build rewrites its journal sooner.
#ifndef FOLGA_DO_DIARIO
#define FOLGA_DO_DIARIO folga_do_diario
#endif

namespace {

const char uso_do_programa[] =
    "usage: fila_triagem [-d JOURNAL | --diario JOURNAL] [FILE]\n"
    "       fila_triagem (-b BASE | --base BASE) [--mesa DESK] [--do-diario JOURNAL] [FILE]\n"
    "       fila_triagem --painel BASE\n"
    "Runs waiting-room commands, one per line, read from FILE (- or none: standard\n"
    "input), until sai or the end of input. ajuda lists the commands.\n"
    "With a JOURNAL, the queue is rebuilt from it first, and each change is kept in\n"
    "it before it is acknowledged, so that a crash loses nothing acknowledged.\n"
    "With a BASE, an SQLite database that any number of consoles on this machine\n"
    "share, each change is kept in it before it is acknowledged, and each retira is\n"
    "recorded under the DESK's name (default: the user's login name). A new BASE\n"
    "starts with the queue of JOURNAL when one is given, the journal only read.\n"
    "--painel shows the BASE's latest calls and calling order, read only.\n"
    "Exit status: 0 when every line was carried out, 1 when any was refused or the\n"
    "output or the journal or the base could not be written, 2 for a bad command\n"
    "line, unreadable input, or a journal or base in use, damaged or unreadable.\n"
    "--comandos prints the command table and exits: a header row, then a row a\n"
    "command, in the order ajuda lists them, fields separated by tabs.\n";

// Said after the usage by a build that has no base.
const char sem_base[] =
    "This build has no BASE: SQLite was not found for its system; -b, --base and\n"
    "--painel are refused.\n";

// The usage, and what a build without a base says after it.
std::string uso_completo() { return std::string(uso_do_programa) + (ha_base() ? "" : sem_base); }

// The command table as --comandos prints it: the header names the fields,
// and a field holds no tab and no line end.
std::string tabela() {
    std::string texto = "palavra\tuso\targumentos\tmuda\tlistagem\toperacao\tfaz\tmostra\n";
    for (const Comando &c : tabela_de_comandos()) {
        std::string argumentos;
        for (const Argumento argumento : c.argumentos) {
            if (argumento == Argumento::nenhum) continue;
            if (!argumentos.empty()) argumentos += " ";
            argumentos += nome_do_argumento(argumento);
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
    std::fprintf(stderr, "fila_triagem: %s\n%s", motivo.c_str(), uso_completo().c_str());
    return 2;
}

// What the command line asks for.
struct Pedida {
    const char *arquivo = nullptr;
    const char *diario = nullptr;
    const char *base = nullptr;
    const char *mesa = nullptr;
    const char *do_diario = nullptr;
    const char *painel = nullptr;
};

// The option's value, argv[i + 1], into valor; false, with the usage said
// and estado 2, when it is missing, given twice or standard input.
bool valor_de(int argc, char **argv, int &i, const char *&valor, const char *o_que, int &estado) {
    const std::string opcao = argv[i];
    if (i + 1 == argc) {
        estado = uso_errado(opcao + " needs a " + o_que);
        return false;
    }
    if (valor != nullptr) {
        estado = uso_errado(std::string("one ") + o_que + " at most");
        return false;
    }
    valor = argv[++i];
    return true;
}

// What the options ask for, as a whole; -1 when it may run.
int confere_pedida(const Pedida &p) {
    if (p.diario != nullptr && p.base != nullptr)
        return uso_errado(
            "a JOURNAL or a BASE, not both (--do-diario starts a BASE from a JOURNAL)");
    if ((p.mesa != nullptr || p.do_diario != nullptr) && p.base == nullptr)
        return uso_errado(std::string(p.mesa != nullptr ? "--mesa" : "--do-diario") +
                          " needs a BASE");
    if (p.painel != nullptr && (p.base != nullptr || p.diario != nullptr || p.arquivo != nullptr))
        return uso_errado("--painel takes its BASE alone");
    if (p.mesa != nullptr) {
        if (const std::string problema = problema_do_nome(p.mesa); !problema.empty())
            return uso_errado("desk " + cita(p.mesa) + ": " + problema);
    }
    const struct {
        const char *caminho, *o_que;
    } arquivos[] = {
        {p.diario, "JOURNAL"}, {p.do_diario, "JOURNAL"}, {p.base, "BASE"}, {p.painel, "BASE"}};
    for (const auto &a : arquivos) {
        if (a.caminho != nullptr && std::strcmp(a.caminho, "-") == 0)
            return uso_errado(std::string("standard input cannot be a ") + a.o_que +
                              " (./- names a file '-')");
    }
    return -1;
}

// Reads the command line into pedida; -1 when the console is to run, else
// the exit status, with what was printed for it.
int le_opcoes(int argc, char **argv, Pedida &pedida) {
    bool so_arquivos = false;
    int estado = 2;
    for (int i = 1; i < argc; i++) {
        const std::string_view argumento = argv[i];
        if (!so_arquivos && (argumento == "-h" || argumento == "--help"))
            return imprime_e_sai(uso_completo());
        if (!so_arquivos && argumento == "--comandos") return imprime_e_sai(tabela());
        if (!so_arquivos && argumento == "--") {
            so_arquivos = true;
        } else if (!so_arquivos && (argumento == "-d" || argumento == "--diario")) {
            if (!valor_de(argc, argv, i, pedida.diario, "JOURNAL", estado)) return estado;
        } else if (!so_arquivos && (argumento == "-b" || argumento == "--base")) {
            if (!valor_de(argc, argv, i, pedida.base, "BASE", estado)) return estado;
        } else if (!so_arquivos && argumento == "--mesa") {
            if (!valor_de(argc, argv, i, pedida.mesa, "DESK", estado)) return estado;
        } else if (!so_arquivos && argumento == "--do-diario") {
            if (!valor_de(argc, argv, i, pedida.do_diario, "JOURNAL", estado)) return estado;
        } else if (!so_arquivos && argumento == "--painel") {
            if (!valor_de(argc, argv, i, pedida.painel, "BASE", estado)) return estado;
        } else if (!so_arquivos && argumento.size() > 1 && argumento[0] == '-') {
            return uso_errado("unknown option " + cita(argumento));
        } else if (pedida.arquivo != nullptr) {
            return uso_errado("one FILE at most");
        } else {
            pedida.arquivo = argv[i];
        }
    }
    return confere_pedida(pedida);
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

// Replays the journal at caminho, only read, on the empty queue fp, as a
// console would at its start: a last line without its end was never
// acknowledged, and is left out. False, with the reason on stderr, when it
// cannot be read or a line of it is no change that can be carried out.
bool le_o_diario(const char *caminho, FilaPrio *fp) {
    const std::string nome = cita(caminho);
    std::FILE *arquivo = std::fopen(caminho, "rb");
    if (arquivo == nullptr) {
        std::fprintf(stderr, "fila_triagem: cannot open the journal %s: %s\n", nome.c_str(),
                     std::strerror(errno));
        return false;
    }
    DoArquivo fonte(arquivo);
    std::uint64_t numero = 0;
    std::string recusa;
    const Lido lido = percorre_linhas(
        fonte, [] { return true; },
        [&](const Linha &linha) {
            numero++;
            if (!linha.com_fim) return true;
            Pedido pedido;
            recusa =
                faz_linha(fp, linha.texto, linha.longa, Modo::reproducao, pedido, nullptr).recusa;
            return recusa.empty();
        });
    const int erro = fonte.erro();
    std::fclose(arquivo);
    if (lido == Lido::erro) {
        std::fprintf(stderr, "fila_triagem: cannot read the journal %s: %s\n", nome.c_str(),
                     std::strerror(erro));
        return false;
    }
    if (!recusa.empty()) {
        std::fprintf(stderr,
                     "fila_triagem: journal %s, line %llu: %s: damaged or not a journal; no "
                     "base made from it\n",
                     nome.c_str(), static_cast<unsigned long long>(numero), recusa.c_str());
        return false;
    }
    return true;
}

// Opens the base named caminho for a desk or a screen; null, with the
// reason on stderr, when it is refused.
std::unique_ptr<Base> abre_a_base(const char *caminho, const ComoAbrir &como,
                                  const std::vector<Paciente> *inicial) {
    std::string problema;
    std::unique_ptr<Base> base = abre_base(caminho, como, inicial, problema);
    if (base == nullptr)
        std::fprintf(stderr, "fila_triagem: cannot open the base %s: %s\n", cita(caminho).c_str(),
                     problema.c_str());
    return base;
}

// The desk on the base pedida names, reading entrada.
int roda_a_mesa(const Pedida &pedida, std::FILE *entrada, const std::string &origem) {
    std::vector<Paciente> inicial;
    if (pedida.do_diario != nullptr) {
        std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(),
                                                                   &libera_FilaPrio);
        if (fila == nullptr || !le_o_diario(pedida.do_diario, fila.get())) return 2;
        inicial = arranjo_de(fila.get());
    }
    ComoAbrir como;
    como.mesa = pedida.mesa != nullptr ? pedida.mesa : mesa_padrao();
    std::unique_ptr<Base> base =
        abre_a_base(pedida.base, como, pedida.do_diario != nullptr ? &inicial : nullptr);
    if (base == nullptr) return 2;
    Triagem triagem(stdout, stderr);
    if (!triagem.criada()) {
        std::fprintf(stderr, "fila_triagem: cannot create the queue: %s\n", std::strerror(ENOMEM));
        return 1;
    }
    if (!triagem.usa_base(*base, pedida.base)) return 2;
    const bool interativo = isatty(fileno(entrada)) != 0;
    if (interativo) saudacao(stderr);
    return roda_linhas(entrada, triagem, interativo, origem.c_str());
}

volatile std::sig_atomic_t parar = 0;

extern "C" void para(int) { parar = 1; }

// The calling screen on the base pedida names, until interrupted.
int roda_o_painel(const Pedida &pedida) {
    ComoAbrir como;
    como.so_leitura = true;
    std::unique_ptr<Base> base = abre_a_base(pedida.painel, como, nullptr);
    if (base == nullptr) return 2;
    std::signal(SIGINT, para);
    std::signal(SIGTERM, para);
    return roda_painel(*base, cita(pedida.painel), stdout, stderr, isatty(fileno(stdout)) != 0,
                       parar);
}

}  // namespace

int main(int argc, char **argv) {
    Pedida pedida;
    if (const int estado = le_opcoes(argc, argv, pedida); estado >= 0) return estado;
    if (pedida.painel != nullptr) return roda_o_painel(pedida);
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
    if (pedida.base != nullptr) {
        const int estado = roda_a_mesa(pedida, entrada, origem);
        fecha();
        return estado;
    }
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

// Test support: what imprime_FilaPrio writes, captured and read back.
#ifndef TESTES_LISTAGEM_H
#define TESTES_LISTAGEM_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"

// The bytes imprime_FilaPrio writes for fp. Standard output is pointed at
// a scratch file in memory for the call and put back afterwards.
inline std::string listagem(const FilaPrio *fp) {
    static const struct Rascunho {
        int fd = memfd_create("listagem", MFD_CLOEXEC);
        ~Rascunho() {
            if (fd >= 0) close(fd);
        }
    } rascunho;
    const int fd = rascunho.fd;
    if (fd < 0) std::abort();
    std::fflush(stdout);
    const int salvo = dup(STDOUT_FILENO);
    if (salvo < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 ||
        dup2(fd, STDOUT_FILENO) < 0)
        std::abort();
    imprime_FilaPrio(fp);
    std::fflush(stdout);
    dup2(salvo, STDOUT_FILENO);
    close(salvo);

    std::string texto;
    char bloco[4096];
    for (off_t lido = 0;;) {
        const ssize_t n = pread(fd, bloco, sizeof bloco, lido);
        if (n <= 0) break;
        texto.append(bloco, static_cast<std::size_t>(n));
        lido += n;
    }
    return texto;
}

struct LinhaListagem {
    int posicao;
    int prio;
    std::string nome;
};

inline std::string linha_listagem(int posicao, int prio, const std::string &nome) {
    return std::to_string(posicao) + ") Prio: " + std::to_string(prio) + " \tNome: " + nome + "\n";
}

// The listing parsed line by line, or nothing if any line is not exactly
// in the listing's format. A name runs to the end of its line.
inline std::optional<std::vector<LinhaListagem>> le_listagem(const std::string &texto) {
    std::vector<LinhaListagem> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) return std::nullopt;
        const std::string linha = texto.substr(inicio, fim + 1 - inicio);
        LinhaListagem l{};
        int nome_em = -1;
        if (std::sscanf(linha.c_str(), "%d) Prio: %d \tNome: %n", &l.posicao, &l.prio, &nome_em) !=
                2 ||
            nome_em < 0)
            return std::nullopt;
        // scanf skips white space loosely; rebuilding the line keeps it exact.
        const std::size_t cabecalho = linha_listagem(l.posicao, l.prio, "").size() - 1;
        if (cabecalho >= linha.size()) return std::nullopt;
        l.nome = linha.substr(cabecalho, linha.size() - 1 - cabecalho);
        if (linha_listagem(l.posicao, l.prio, l.nome) != linha) return std::nullopt;
        linhas.push_back(l);
        inicio = fim + 1;
    }
    return linhas;
}

#endif

// SPDX-License-Identifier: MIT
// The console's streams on a POSIX system.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "entrada.h"

int descritor_de(std::FILE *arquivo) { return fileno(arquivo); }

int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos) {
    ssize_t r;
    // A signal that arrives before any byte is read makes read fail with EINTR; the call is
    // repeated, so that is never reported as an input error.
    while ((r = read(descritor, destino, n)) < 0 && errno == EINTR) {
    }
    if (r < 0) return errno;
    lidos = static_cast<std::size_t>(r);
    return 0;
}

bool mesmo_arquivo(const char *caminho, std::FILE *fluxo) {
    struct stat nomeado, aberto;
    // Device and inode together identify a file, so a hard or symbolic link to it compares equal.
    return stat(caminho, &nomeado) == 0 && fstat(fileno(fluxo), &aberto) == 0 &&
           nomeado.st_dev == aberto.st_dev && nomeado.st_ino == aberto.st_ino;
}

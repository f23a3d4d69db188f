// SPDX-License-Identifier: MIT
// A stream written in memory and read back, for the page and the tests
// that run the console in their own process (POSIX open_memstream).
#ifndef FLUXO_H
#define FLUXO_H

#include <cstdio>
#include <cstdlib>
#include <string>

class Fluxo {
public:
    // There is no console without its streams: no memory for one ends the program.
    Fluxo() : arquivo_(open_memstream(&dados_, &tamanho_)) {
        if (arquivo_ == nullptr) std::abort();
    }
    ~Fluxo() {
        std::fclose(arquivo_);
        std::free(dados_);
    }
    Fluxo(const Fluxo &) = delete;
    Fluxo &operator=(const Fluxo &) = delete;

    std::FILE *get() const { return arquivo_; }
    // What was written since the stream was made or last read by novo().
    std::string texto() {
        std::fflush(arquivo_);
        return std::string(dados_, tamanho_);
    }
    // What was written since the last call; the stream then starts again
    // at its beginning, so that it never holds more than one call's text
    // however long it is used. The size is reset by hand too: a flush with
    // nothing to write leaves it as it was in some C libraries (musl's).
    std::string novo() {
        std::string escrito = texto();
        std::rewind(arquivo_);
        tamanho_ = 0;
        return escrito;
    }

private:
    char *dados_ = nullptr;
    std::size_t tamanho_ = 0;
    std::FILE *arquivo_;
};

#endif

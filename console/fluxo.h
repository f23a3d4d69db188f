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
    // Everything written so far.
    std::string texto() {
        std::fflush(arquivo_);
        return std::string(dados_, tamanho_);
    }
    // What was written since the last call.
    std::string novo() {
        std::string tudo = texto();
        tudo.erase(0, visto_);
        visto_ += tudo.size();
        return tudo;
    }

private:
    char *dados_ = nullptr;
    std::size_t tamanho_ = 0, visto_ = 0;
    std::FILE *arquivo_;
};

#endif

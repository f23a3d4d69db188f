// SPDX-License-Identifier: MIT
// The console's line readers: a line at a time from a stream in memory,
// in blocks from a descriptor or from the journal's storage, and the one
// loop that walks the lines of any of them.
#ifndef LINHAS_H
#define LINHAS_H

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

// Longer lines are refused; their excess is read and dropped, so memory
// stays bounded whatever comes in.
constexpr std::size_t maior_linha = 1024;

// Input is read in blocks of up to this many bytes, whatever it has: the
// lines of a block are known to be waiting already.
constexpr std::size_t bloco_de_entrada = std::size_t{1} << 16;

// A line as read: its text without its end, unless it was too long to keep.
struct Linha {
    std::string_view texto;
    bool longa = false;       // longer than maior_linha; texto is then empty
    bool com_fim = false;     // ended by LF, not by the end of input
    bool com_nul = false;     // holds a NUL byte, kept or not
    std::uint64_t bytes = 0;  // read, its end included
};

enum class Lido { linha, fim, erro };

// Reads one line from proxima, a source of bytes that gives EOF at its end
// or on an error, into buffer. The line's end (LF, or CR LF) is dropped; a
// line longer than maior_linha is marked long and its content dropped.
template <class Fonte>
Lido le_linha(Fonte &proxima, char (&buffer)[maior_linha + 1], Linha &linha) {
    std::size_t n = 0;
    char ultimo = '\0';
    int c;
    while ((c = proxima()) != EOF) {
        linha.bytes++;
        if (c == '\n') break;
        if (c == '\0') linha.com_nul = true;
        // One byte more than the limit is kept: it may be the CR to drop.
        // The count stops one further, which is long even without that CR.
        if (n < sizeof buffer) buffer[n] = static_cast<char>(c);
        if (n < maior_linha + 2) n++;
        ultimo = static_cast<char>(c);
    }
    if (c == EOF && proxima.falhou()) return Lido::erro;
    if (linha.bytes == 0) return Lido::fim;
    linha.com_fim = c == '\n';
    if (n > 0 && ultimo == '\r') n--;
    linha.longa = n > maior_linha;
    linha.texto = std::string_view(buffer, linha.longa ? 0 : n);
    return Lido::linha;
}

// The loop over the lines of fonte, for the console's input and the
// journal alike: antes() before each read and cada(linha) after it, until
// the end, a read error, or either returns false (Lido::linha then).
template <class Fonte, class Antes, class Cada>
Lido percorre_linhas(Fonte &fonte, Antes antes, Cada cada) {
    char buffer[maior_linha + 1];
    for (;;) {
        if (!antes()) return Lido::linha;
        Linha linha;
        if (const Lido lido = le_linha(fonte, buffer, linha); lido != Lido::linha) return lido;
        if (!cada(linha)) return Lido::linha;
    }
}

// A stream with no descriptor, such as one in memory: a line at a time.
class DoArquivo {
public:
    explicit DoArquivo(std::FILE *arquivo) : arquivo_(arquivo) {}
    int operator()() {
        errno = 0;
        const int c = std::getc(arquivo_);
        if (c == EOF && std::ferror(arquivo_)) erro_ = errno != 0 ? errno : EIO;
        return c;
    }
    bool falhou() const { return erro_ != 0; }
    int erro() const { return erro_; }
    bool pronta() const { return false; }

private:
    std::FILE *arquivo_;
    int erro_ = 0;
};

// A source read in blocks through le(destino, n, lidos), which returns 0
// or the reason it failed, lidos 0 at the end: a descriptor, in blocks of
// whatever it has, so that the lines of a block are known to be waiting
// already (a script or a pipe gives many at once, a terminal one a read),
// or the journal through its storage.
template <class Le>
class EmBlocos {
public:
    explicit EmBlocos(Le le) : le_(le), bloco_(bloco_de_entrada) {}
    int operator()() {
        if (posicao_ == fim_) {
            if (acabou_ || erro_ != 0) return EOF;
            erro_ = le_(bloco_.data(), bloco_.size(), fim_);
            posicao_ = 0;
            if (erro_ != 0 || fim_ == 0) {
                fim_ = 0;
                acabou_ = erro_ == 0;
                return EOF;
            }
        }
        return static_cast<unsigned char>(bloco_[posicao_++]);
    }
    bool falhou() const { return erro_ != 0; }
    int erro() const { return erro_; }
    // A whole line is read and waiting: taking it does not wait for input.
    bool pronta() const {
        return std::memchr(bloco_.data() + posicao_, '\n', fim_ - posicao_) != nullptr;
    }

private:
    Le le_;
    std::vector<char> bloco_;
    std::size_t posicao_ = 0, fim_ = 0;
    int erro_ = 0;
    bool acabou_ = false;
};

#endif

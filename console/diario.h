// SPDX-License-Identifier: MIT
// Where the console's journal keeps its bytes: a file on disk, or a
// stand-in that a test puts in its place to cut the power under it.
#ifndef DIARIO_H
#define DIARIO_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Each operation returns 0, or the errno value that says why it failed.
class Armazem {
public:
    virtual ~Armazem() = default;
    // Takes the journal for this process alone, until it ends or dies:
    // EWOULDBLOCK when another process has it.
    virtual int tranca() = 0;
    // Up to n of the next bytes, from the start on; lidos is 0 at the end.
    virtual int le(char *destino, std::size_t n, std::size_t &lidos) = 0;
    // Adds every byte at the end, or fails.
    virtual int acrescenta(std::string_view bytes) = 0;
    // Returns once everything written so far is on stable storage.
    virtual int sincroniza() = 0;
    // Keeps only the first tamanho bytes.
    virtual int corta(std::uint64_t tamanho) = 0;
};

// Opens the journal at caminho. A missing one is created, readable and
// writable by its owner only, and its folder synced, so that the new file
// survives a power cut. Null, with the reason in problema, when it cannot
// be opened or is not a regular file.
std::unique_ptr<Armazem> abre_diario(const char *caminho, std::string &problema);

#endif

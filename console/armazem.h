// SPDX-License-Identifier: MIT
// Where the console's journal keeps its bytes: a file on disk, or a
// stand-in that a test puts in its place to cut the power under it. One
// file per system defines the file on disk: armazem_posix.cpp and
// armazem_windows.cpp.
#ifndef ARMAZEM_H
#define ARMAZEM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Besides errno values, an operation may fail with one of these, each
// negative so that no errno value is mistaken for it.
// The journal's name no longer names the open file: it was removed, or
// renamed and perhaps another file took the name.
constexpr int diario_substituido = -1;
// A cut back beyond the file's present length, after another program
// shortened it: the file is left as it is, never lengthened.
constexpr int diario_encurtado = -2;
// The journal was closed for a rewrite that then failed, and could not be
// taken back: another process may have it. Nothing more is done with it.
constexpr int diario_perdido = -3;
// A rewrite's new file cannot be given the journal's group: renamed over
// the journal, it would shut out the group that shares it.
constexpr int diario_sem_grupo = -4;

// What an operation's result says, for a message: the system's reason, or
// one of the above.
inline std::string motivo_do_diario(int erro) {
    switch (erro) {
        case diario_substituido:
            return "it was removed or replaced";
        case diario_sem_grupo:
            return "a new file cannot be given its group";
        default:
            return std::strerror(erro);
    }
}

// A rewrite's new file is named this, then six characters of its own: a
// short name, whatever the journal's length, that still tells this
// journal's new files from those of another journal in the same folder.
// nome is the journal's own name, without its folder.
inline std::string prefixo_do_substituto(std::string_view nome) {
    // FNV-1a, 64 bits: spread enough that two names in one folder do not meet.
    std::uint64_t marca = 14695981039346656037ull;
    for (const char c : nome) {
        marca ^= static_cast<unsigned char>(c);
        marca *= 1099511628211ull;
    }
    char texto[32];
    std::snprintf(texto, sizeof texto, "fila_triagem.%016llx.",
                  static_cast<unsigned long long>(marca));
    return texto;
}
// The characters after the prefix.
constexpr std::size_t proprios_do_substituto = 6;

// Each operation returns 0, or the errno value (or one of those above)
// that says why it failed; nothing is said through errno itself.
class Armazem {
public:
    virtual ~Armazem() = default;
    // Takes the journal for this process alone, until it ends or dies:
    // EWOULDBLOCK when another process has it. The file locked is the one
    // the journal's name names once it is locked: never one that another
    // console's rewrite replaced meanwhile. Then removes what rewrites of
    // this journal left beside it, cut off by a crash.
    virtual int tranca() = 0;
    // Up to n of the next bytes, from the start on; lidos is 0 at the end.
    virtual int le(char *destino, std::size_t n, std::size_t &lidos) = 0;
    // Adds every byte at the end, or fails.
    virtual int acrescenta(std::string_view bytes) = 0;
    // Returns once everything written so far is on stable storage.
    virtual int sincroniza() = 0;
    // Keeps only the first tamanho bytes; diario_encurtado, and nothing
    // changed, when the file is already shorter than that.
    virtual int corta(std::uint64_t tamanho) = 0;
    // diario_substituido when the journal's name no longer names this file.
    virtual int confere_nome() = 0;
    // Whether the open stream descritor is this same file.
    virtual bool mesmo_arquivo(int descritor) = 0;

    // The rewrite: a new, empty file beside the journal, with its owner
    // where permitted, group and mode (diario_sem_grupo when the group
    // cannot be given), to be written,
    // synced and locked through novo, then put in the journal's place by
    // substitui and kept there by sincroniza_pasta. Dropped unused, the new
    // file is removed.
    virtual int cria_substituto(std::unique_ptr<Armazem> &novo) = 0;
    // Renames novo, made by cria_substituto of this one, over the journal;
    // this one then goes on as novo, and the old file is closed. On a
    // failure nothing changed, unless it is diario_perdido. Never replaces
    // another file than this one: diario_substituido when the name names
    // another, or none.
    virtual int substitui(Armazem &novo) = 0;
    // Syncs the folder that holds the journal's name.
    virtual int sincroniza_pasta() = 0;
};

// Opens the journal at caminho. A missing one is created, readable and
// writable by its owner only, and its folder synced, so that the new file
// survives a power cut. Null, with the reason in problema, when it cannot
// be opened or is not a regular file.
std::unique_ptr<Armazem> abre_armazem(const char *caminho, std::string &problema);

// The descriptor under an open stream, or -1 when it has none (a stream in
// memory).
int descritor_de(std::FILE *arquivo);

// Reads up to n bytes of the open stream descritor, as the console's input;
// lidos is 0 at its end. 0, or the errno value.
int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos);

#endif

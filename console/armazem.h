// SPDX-License-Identifier: MIT
// Where the console's journal keeps its bytes: a file on disk, or a
// stand-in that a test puts in its place to cut the power under it. One
// file per system defines the file on disk: armazem_posix.cpp and
// armazem_windows.cpp.
#ifndef ARMAZEM_H
#define ARMAZEM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// The journal's file has more than one name (a hard link): a console on
// another would keep a queue of its own, and a rewrite would leave the
// other name on the old file.
constexpr int diario_com_links = -5;
// A rewrite's new file cannot be given the rest of the journal's access
// (its access control list, its security attributes).
constexpr int diario_sem_acesso = -6;
// A rewrite found another file under the journal's name and put it back,
// but a third came under the name in between: that one is left under the
// new file's name.
constexpr int diario_desencontrado = -7;
// A rewrite found another file under the journal's name and could not put
// it back: it is left under the new file's name.
constexpr int diario_fora_do_lugar = -8;

// Reads up to n of the next bytes of a file, from its start on, as
// Armazem::le does.
using Leitura = std::function<int(char *destino, std::size_t n, std::size_t &lidos)>;

// A file that a rewrite of the journal left beside it, and what became of it.
struct Sobra {
    std::string nome;      // its name, with the journal's folder
    std::string guardada;  // where it was kept, when it was not removed
    int erro = 0;          // why it could be neither removed nor kept
};

// Each operation returns 0, or the errno value (or one of those above)
// that says why it failed; nothing is said through errno itself.
class Armazem {
public:
    virtual ~Armazem() = default;
    // Takes the journal for this process alone, until it ends or dies:
    // EWOULDBLOCK when another process has it. The file locked is the one
    // the journal's name names once it is locked: never one that another
    // console's rewrite replaced meanwhile. diario_com_links when the file
    // has another name.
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

    // The files that rewrites of this journal left beside it, cut off by a
    // crash or met by another console's rewrite: each read through a
    // Leitura of its own and removed when e_copia says it holds nothing the
    // journal does not, else renamed, never over another file, to a name
    // that says so. Those not removed, with where they are.
    virtual std::vector<Sobra> sobras(const std::function<bool(const Leitura &)> &e_copia) = 0;

    // The rewrite: texto, written to a new file beside the journal with
    // its owner where permitted, group, mode and the rest of its access
    // (diario_sem_grupo, diario_sem_acesso when they cannot be given),
    // synced and locked, then put under the journal's name, and kept there
    // by sincroniza_pasta. From then on this storage is the new file. On a
    // failure nothing changed, unless it is diario_perdido. Never replaces
    // another file than the journal: diario_substituido when the name
    // names another, or none, left there as it was; diario_desencontrado
    // and diario_fora_do_lugar when files moved under the name meanwhile,
    // with deixado the name a file not this one's was left under.
    // diario_com_links, and nothing done, when the file has another name.
    virtual int substitui(std::string_view texto, std::string &deixado) = 0;
    // Syncs the folder that holds the journal's name.
    virtual int sincroniza_pasta() = 0;
};

// Opens the journal at caminho. A missing one is created, readable and
// writable by its owner only, and its folder synced, so that the new file
// survives a power cut. Null, with the reason in problema, when it cannot
// be opened or is not a regular file.
std::unique_ptr<Armazem> abre_armazem(const char *caminho, std::string &problema);

#endif

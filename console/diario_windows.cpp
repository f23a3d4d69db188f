// SPDX-License-Identifier: MIT
// The journal on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "diario.h"

namespace {

// Each call that can fail gives 0 or an error number. The object owns fd_ and closes it, which
// also lets go of the lock.
class ArquivoDiario final : public Armazem {
public:
    explicit ArquivoDiario(int fd) : fd_(fd) {}
    ~ArquivoDiario() override { _close(fd_); }
    ArquivoDiario(const ArquivoDiario &) = delete;
    ArquivoDiario &operator=(const ArquivoDiario &) = delete;

    int tranca() override {
        // The range starts at 0 and has the greatest length, so it also covers bytes appended
        // later. A lock held elsewhere becomes EWOULDBLOCK, which Diario::tranca reports as a
        // journal in use, instead of waiting for it.
        OVERLAPPED inicio{};
        if (LockFileEx(identificador(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                       MAXDWORD, MAXDWORD, &inicio))
            return 0;
        return GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        // Seeks to its own count of bytes read, as an append moves the descriptor's position to
        // the end. At the end of the file lidos is 0 and so is the result.
        if (_lseeki64(fd_, static_cast<__int64>(lido_), SEEK_SET) < 0) return errno;
        const int r = _read(fd_, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
        if (r < 0) return errno;
        lidos = static_cast<std::size_t>(r);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override {
        // _write may take fewer bytes than asked, so the rest is offered again. A failure midway
        // leaves the first part in the file, for Diario::guarda to cut off.
        while (!bytes.empty()) {
            const int r = _write(fd_, bytes.data(), static_cast<unsigned>(bytes.size()));
            if (r < 0) return errno;
            bytes.remove_prefix(static_cast<std::size_t>(r));
        }
        return 0;
    }
    int sincroniza() override { return _commit(fd_) == 0 ? 0 : errno; }
    int corta(std::uint64_t tamanho) override {
        const __int64 atual = _filelengthi64(fd_);
        if (atual < 0) return errno;
        // _chsize_s would lengthen a shorter file with zeros, which a cut must never do.
        if (static_cast<std::uint64_t>(atual) < tamanho) return diario_encurtado;
        return _chsize_s(fd_, static_cast<__int64>(tamanho));
    }
    // A file open here without FILE_SHARE_DELETE can be neither removed
    // nor renamed: the name always names it.
    int confere_nome() override { return 0; }
    bool mesmo_arquivo(int descritor) override {
        BY_HANDLE_FILE_INFORMATION nosso, outro;
        return GetFileInformationByHandle(identificador(fd_), &nosso) &&
               GetFileInformationByHandle(identificador(descritor), &outro) &&
               nosso.dwVolumeSerialNumber == outro.dwVolumeSerialNumber &&
               nosso.nFileIndexHigh == outro.nFileIndexHigh &&
               nosso.nFileIndexLow == outro.nFileIndexLow;
    }
    // For the same reason, the journal cannot be renamed over while it is
    // open and locked: it is not rewritten.
    int cria_substituto(std::unique_ptr<Armazem> &) override { return ENOTSUP; }
    int substitui(Armazem &) override { return ENOTSUP; }
    int sincroniza_pasta() override { return 0; }

private:
    static HANDLE identificador(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

    int fd_;
    std::uint64_t lido_ = 0;
};

}  // namespace

std::unique_ptr<Armazem> abre_diario(const char *caminho, std::string &problema) {
    // Binary mode keeps a line end as one byte, so the bytes counted by the journal match
    // positions in the file. _SH_DENYNO lets a second console open it too, and it is the lock that
    // turns it away.
    const int modo = _O_RDWR | _O_APPEND | _O_BINARY | _O_NOINHERIT;
    int fd = -1;
    int erro = _sopen_s(&fd, caminho, modo, _SH_DENYNO, 0);
    const bool criado = erro == ENOENT;
    if (criado)
        erro = _sopen_s(&fd, caminho, modo | _O_CREAT | _O_EXCL, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    // Two consoles starting at once on a missing journal: the one that did
    // not create it opens the other's, and finds it locked.
    if (erro == EEXIST) erro = _sopen_s(&fd, caminho, modo, _SH_DENYNO, 0);
    if (erro != 0) {
        problema = std::strerror(erro);
        return nullptr;
    }
    struct _stat64 estado;
    if (_fstat64(fd, &estado) != 0 || (estado.st_mode & _S_IFMT) != _S_IFREG) {
        // No object owns fd yet, so it is closed by hand here; after make_unique the destructor
        // does it.
        _close(fd);
        problema = "not a regular file";
        return nullptr;
    }
    auto diario = std::make_unique<ArquivoDiario>(fd);
    if (const int erro_da_criacao = criado ? diario->sincroniza() : 0; erro_da_criacao != 0) {
        problema = std::strerror(erro_da_criacao);
        return nullptr;
    }
    return diario;
}

int descritor_de(std::FILE *arquivo) { return _fileno(arquivo); }

// Reads on from the descriptor's own position, without a seek, so it also serves a pipe or a
// console; lidos at 0 means the end.
int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos) {
    const int r = _read(descritor, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
    if (r < 0) return errno;
    lidos = static_cast<std::size_t>(r);
    return 0;
}

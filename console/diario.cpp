// SPDX-License-Identifier: MIT
#include "diario.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

class ArquivoDiario final : public Armazem {
public:
    explicit ArquivoDiario(int fd) : fd_(fd) {}
    ~ArquivoDiario() override { _close(fd_); }
    ArquivoDiario(const ArquivoDiario &) = delete;
    ArquivoDiario &operator=(const ArquivoDiario &) = delete;

    int tranca() override {
        OVERLAPPED inicio{};
        const auto arquivo = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
        if (LockFileEx(arquivo, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &inicio))
            return 0;
        return GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        if (_lseeki64(fd_, static_cast<__int64>(lido_), SEEK_SET) < 0) return errno;
        const int r = _read(fd_, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
        if (r < 0) return errno;
        lidos = static_cast<std::size_t>(r);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override {
        while (!bytes.empty()) {
            const int r = _write(fd_, bytes.data(), static_cast<unsigned>(bytes.size()));
            if (r < 0) return errno;
            bytes.remove_prefix(static_cast<std::size_t>(r));
        }
        return 0;
    }
    int sincroniza() override { return _commit(fd_) == 0 ? 0 : errno; }
    int corta(std::uint64_t tamanho) override {
        return _chsize_s(fd_, static_cast<__int64>(tamanho));
    }

private:
    int fd_;
    std::uint64_t lido_ = 0;
};

#else

class ArquivoDiario final : public Armazem {
public:
    explicit ArquivoDiario(int fd) : fd_(fd) {}
    ~ArquivoDiario() override { close(fd_); }
    ArquivoDiario(const ArquivoDiario &) = delete;
    ArquivoDiario &operator=(const ArquivoDiario &) = delete;

    // flock, not fcntl: a record lock would go as soon as any descriptor of
    // the file is closed, and the system drops either kind when we die.
    int tranca() override { return flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        ssize_t r;
        while ((r = pread(fd_, destino, n, static_cast<off_t>(lido_))) < 0 && errno == EINTR) {
        }
        if (r < 0) return errno;
        lidos = static_cast<std::size_t>(r);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t r = write(fd_, bytes.data(), bytes.size());
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return errno;
            bytes.remove_prefix(static_cast<std::size_t>(r));
        }
        return 0;
    }
    int sincroniza() override { return fsync(fd_) == 0 ? 0 : errno; }
    int corta(std::uint64_t tamanho) override {
        return ftruncate(fd_, static_cast<off_t>(tamanho)) == 0 ? 0 : errno;
    }

private:
    int fd_;
    std::uint64_t lido_ = 0;
};

// The folder holds the new file's name: without its sync a power cut could
// lose the file, and every change kept in it.
int sincroniza_pasta(const char *caminho) {
    std::string pasta = caminho;
    const std::size_t barra = pasta.rfind('/');
    pasta = barra == std::string::npos ? "." : barra == 0 ? "/" : pasta.substr(0, barra);
    const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int erro = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return erro;
}

#endif

}  // namespace

std::unique_ptr<Armazem> abre_diario(const char *caminho, std::string &problema) {
#ifdef _WIN32
    const int modo = _O_RDWR | _O_APPEND | _O_BINARY | _O_NOINHERIT;
    int fd = -1;
    int erro = _sopen_s(&fd, caminho, modo, _SH_DENYNO, 0);
    const bool criado = erro == ENOENT;
    if (criado)
        erro = _sopen_s(&fd, caminho, modo | _O_CREAT | _O_EXCL, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (erro != 0) {
        problema = std::strerror(erro);
        return nullptr;
    }
    struct _stat64 estado;
    if (_fstat64(fd, &estado) != 0 || (estado.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        problema = "not a regular file";
        return nullptr;
    }
    auto diario = std::make_unique<ArquivoDiario>(fd);
    if (const int erro = criado ? diario->sincroniza() : 0; erro != 0) {
        problema = std::strerror(erro);
        return nullptr;
    }
    return diario;
#else
    // O_NONBLOCK, so that a FIFO named by mistake does not hang the open.
    const int modo = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = open(caminho, modo);
    const bool criado = fd < 0 && errno == ENOENT;
    if (criado) fd = open(caminho, modo | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        problema = std::strerror(errno);
        return nullptr;
    }
    struct stat estado;
    if (fstat(fd, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        close(fd);
        problema = "not a regular file";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto diario = std::make_unique<ArquivoDiario>(fd);
    if (criado) {
        // Owner only whatever the umask: the journal holds patients' names.
        int erro = fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
        if (erro == 0) erro = diario->sincroniza();
        if (erro == 0) erro = sincroniza_pasta(caminho);
        if (erro != 0) {
            problema = std::strerror(erro);
            return nullptr;
        }
    }
    return diario;
#endif
}

// SPDX-License-Identifier: MIT
// The journal on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "armazem.h"
#include "substituto.h"

namespace {

// The folder that holds the name caminho.
std::string pasta_de(const std::string &caminho) {
    const std::size_t barra = caminho.rfind('/');
    return barra == std::string::npos ? "." : barra == 0 ? "/" : caminho.substr(0, barra);
}

// The folder holds a new file's name: without its sync a power cut could
// lose the file, and every change kept in it.
int sincroniza_pasta_de(const std::string &caminho) {
    const int fd = open(pasta_de(caminho).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int erro = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return erro;
}

// The name caminho without its folder.
std::string nome_de(const std::string &caminho) { return caminho.substr(caminho.rfind('/') + 1); }

// Whether a and b are one file.
bool mesmo(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A lock is given up on once the name has gone to another file this many
// times in a row: another console keeps rewriting the journal, so it is
// in use.
constexpr int trocas_toleradas = 16;

int abre_arquivo(const char *caminho, int &fd, std::string &problema);

// Writes every byte of bytes at the end of fd, or fails.
int escreve_tudo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t r = write(fd, bytes.data(), bytes.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(r));
    }
    return 0;
}

// A rewrite's new file until it takes the journal's name: dropped before,
// it is closed and removed, since it holds nothing of the journal.
class NovoArquivo {
public:
    NovoArquivo(int fd, std::string nome) : fd_(fd), nome_(std::move(nome)) {}
    ~NovoArquivo() {
        if (fd_ >= 0) close(fd_);
        if (!nome_.empty()) unlink(nome_.c_str());
    }
    NovoArquivo(const NovoArquivo &) = delete;
    NovoArquivo &operator=(const NovoArquivo &) = delete;

    int fd() const { return fd_; }
    const std::string &nome() const { return nome_; }
    // It took the journal's name: its descriptor goes on as the journal's.
    int toma_o_nome() {
        nome_.clear();
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Another file is under its name, which is then not removed.
    void deixa_o_nome() { nome_.clear(); }

private:
    int fd_;
    std::string nome_;
};

class ArmazemEmArquivo final : public Armazem {
public:
    ArmazemEmArquivo(int fd, std::string caminho) : fd_(fd), caminho_(std::move(caminho)) {}
    ~ArmazemEmArquivo() override { close(fd_); }
    ArmazemEmArquivo(const ArmazemEmArquivo &) = delete;
    ArmazemEmArquivo &operator=(const ArmazemEmArquivo &) = delete;

    // flock, not fcntl: a record lock would go as soon as any descriptor of
    // the file is closed, and the system drops either kind when we die.
    int tranca() override {
        for (int troca = 0;; troca++) {
            if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return errno;
            // Opened before another console's rewrite put its new file,
            // locked, in its place, the old file is no longer locked: it
            // is left for the one that now has the name.
            const int nome = confere_nome();
            if (nome != diario_substituido) {
                remove_sobras();
                return nome;
            }
            if (troca == trocas_toleradas) return EWOULDBLOCK;
            int fd;
            std::string problema;
            if (const int erro = abre_arquivo(caminho_.c_str(), fd, problema); erro != 0)
                return erro;
            close(fd_);
            fd_ = fd;
        }
    }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        ssize_t r;
        while ((r = pread(fd_, destino, n, static_cast<off_t>(lido_))) < 0 && errno == EINTR) {
        }
        if (r < 0) return errno;
        lidos = static_cast<std::size_t>(r);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override { return escreve_tudo(fd_, bytes); }
    int sincroniza() override { return fsync(fd_) == 0 ? 0 : errno; }
    int corta(std::uint64_t tamanho) override {
        struct stat estado;
        if (fstat(fd_, &estado) != 0) return errno;
        if (static_cast<std::uint64_t>(estado.st_size) < tamanho) return diario_encurtado;
        return ftruncate(fd_, static_cast<off_t>(tamanho)) == 0 ? 0 : errno;
    }
    int confere_nome() override {
        struct stat aberto, nomeado;
        if (fstat(fd_, &aberto) != 0) return errno;
        if (stat(caminho_.c_str(), &nomeado) != 0)
            return errno == ENOENT ? diario_substituido : errno;
        if (aberto.st_nlink == 0 || !mesmo(aberto, nomeado)) return diario_substituido;
        return 0;
    }

    int substitui(std::string_view texto) override {
        // Beside the file itself, not a symbolic link to it, so that the
        // rename replaces the file and leaves the link as it was.
        char *real = realpath(caminho_.c_str(), nullptr);
        if (real == nullptr) return errno == ENOENT ? diario_substituido : errno;
        const std::string destino = real;
        std::free(real);
        // A name of its own each time: a file of the user's is never taken.
        std::string molde = pasta_de(destino) + "/" + prefixo_do_substituto(nome_de(destino)) +
                            std::string(proprios_do_substituto, 'X');
        const int fd = mkstemp(molde.data());
        if (fd < 0) return errno;
        NovoArquivo novo(fd, molde);
        // Appended to, as the journal it becomes: a write after a cut back
        // goes at the new end, not past it.
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, O_APPEND) != 0) return errno;
        if (const int erro = da_o_acesso(fd); erro != 0) return erro;
        if (const int erro = escreve_tudo(fd, texto); erro != 0) return erro;
        if (fsync(fd) != 0) return errno;
        // A lock belongs to a file, not to its name: locked only after the
        // rename, the new file could be taken by a second console in between.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno;
        if (const int erro = poe_no_lugar(novo, destino); erro != 0) return erro;
        close(fd_);
        fd_ = novo.toma_o_nome();
        destino_ = destino;
        return 0;
    }
    int sincroniza_pasta() override {
        return sincroniza_pasta_de(destino_.empty() ? caminho_ : destino_);
    }

private:
    // Gives the new file fd the journal's owner where permitted, group and
    // mode.
    int da_o_acesso(int fd) {
        struct stat estado;
        if (fstat(fd_, &estado) != 0) return errno;
        // The owner only a privileged user may give; the group, any of its
        // members. The mode after them: a change of owner may clear some
        // of its bits.
        if (fchown(fd, estado.st_uid, estado.st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), estado.st_gid) != 0)
            return diario_sem_grupo;
        return fchmod(fd, estado.st_mode & 07777) == 0 ? 0 : errno;
    }
    // Puts the new file under destino, the journal's name, never over
    // another file than the journal.
    int poe_no_lugar(NovoArquivo &novo, const std::string &destino) {
        struct stat aberto, trocado;
        if (fstat(fd_, &aberto) != 0) return errno;
        // Exchanged, the journal's file is left under the new file's name,
        // where it can be told whether it was this one; if not, it goes
        // back. Checked first and then renamed over, another program could
        // put a file in its place in between.
        const int erro = troca(novo.nome(), destino);
        if (erro == 0) {
            if (lstat(novo.nome().c_str(), &trocado) != 0 || !mesmo(aberto, trocado)) {
                // Put back as it was; the new file goes with the rename.
                // Should that fail, the other file is under the new file's
                // name, which is then not removed.
                rename(novo.nome().c_str(), destino.c_str());
                novo.deixa_o_nome();
                return diario_substituido;
            }
            // The old journal: a crash before this leaves it as one of the
            // leftovers the next start removes.
            unlink(novo.nome().c_str());
            return 0;
        }
        if (erro != ENOSYS && erro != EINVAL) return erro;
        if (lstat(destino.c_str(), &trocado) != 0 || !mesmo(aberto, trocado))
            return diario_substituido;
        return rename(novo.nome().c_str(), destino.c_str()) == 0 ? 0 : errno;
    }
    // Exchanges the files named a and b: 0, or ENOSYS or EINVAL where the
    // system or the file system cannot.
    static int troca(const std::string &a, const std::string &b) {
#ifdef RENAME_EXCHANGE
        return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0
                                                                                         : errno;
#else
        (void)a, (void)b;
        return ENOSYS;
#endif
    }
    // Only this journal's: another journal's new file may be in use.
    void remove_sobras() {
        char *real = realpath(caminho_.c_str(), nullptr);
        if (real == nullptr) return;
        const std::string destino = real;
        std::free(real);
        const std::string prefixo = prefixo_do_substituto(nome_de(destino));
        DIR *pasta = opendir(pasta_de(destino).c_str());
        if (pasta == nullptr) return;
        while (const dirent *entrada = readdir(pasta)) {
            if (e_substituto(std::string_view(entrada->d_name), std::string_view(prefixo)))
                unlinkat(dirfd(pasta), entrada->d_name, 0);
        }
        closedir(pasta);
    }

    int fd_;
    std::string caminho_;  // the journal's name, as given
    std::string destino_;  // the file the journal's name resolves to, once rewritten
    std::uint64_t lido_ = 0;
};

// O_NONBLOCK, so that a FIFO named by mistake does not hang the open.
constexpr int modo_de_abrir = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Opens caminho, creating it when missing: fd, and whether it was created.
// Two consoles may start at once on a missing journal: the one that does
// not create it opens the one the other created, and finds it locked.
int abre_ou_cria(const char *caminho, int &fd, bool &criado, std::string &problema) {
    for (int tentativa = 0; tentativa < 100; tentativa++) {
        fd = open(caminho, modo_de_abrir);
        if (fd >= 0) return 0;
        if (errno != ENOENT) return errno;
        fd = open(caminho, modo_de_abrir | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            criado = true;
            return 0;
        }
        if (errno != EEXIST) return errno;
        // Missing, and yet there: a symbolic link to nothing, or a file
        // made and removed again in between.
        struct stat estado;
        if (lstat(caminho, &estado) == 0 && S_ISLNK(estado.st_mode) &&
            stat(caminho, &estado) != 0) {
            problema = "a symbolic link to a missing file";
            return EEXIST;
        }
    }
    return EEXIST;
}

// Opens the journal at caminho, creating it when missing: 0 and fd, or the
// errno value, and what to say in problema when errno cannot say it.
int abre_arquivo(const char *caminho, int &fd, std::string &problema) {
    bool criado = false;
    if (const int erro = abre_ou_cria(caminho, fd, criado, problema); erro != 0) return erro;
    struct stat estado;
    if (fstat(fd, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        close(fd);
        problema = "not a regular file";
        return diario_substituido;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (criado) {
        // Owner only whatever the umask: the journal holds patients' names.
        int erro = fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
        if (erro == 0) erro = fsync(fd) == 0 ? 0 : errno;
        if (erro == 0) erro = sincroniza_pasta_de(caminho);
        if (erro != 0) {
            close(fd);
            return erro;
        }
    }
    return 0;
}

}  // namespace

std::unique_ptr<Armazem> abre_armazem(const char *caminho, std::string &problema) {
    int fd = -1;
    if (const int erro = abre_arquivo(caminho, fd, problema); erro != 0) {
        if (problema.empty()) problema = std::strerror(erro);
        return nullptr;
    }
    return std::make_unique<ArmazemEmArquivo>(fd, caminho);
}

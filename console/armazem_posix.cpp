// SPDX-License-Identifier: MIT
// The journal on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Whether the extended attribute nome is part of a file's access: its
// access control list, or a security module's label.
bool de_acesso(std::string_view nome) {
    return nome == "system.posix_acl_access" || nome.compare(0, 9, "security.") == 0;
}

// The names of fd's extended attributes that are part of its access, in
// nomes: 0, or the errno value. None where the file system has none.
int atributos_de_acesso(int fd, std::vector<std::string> &nomes) {
    std::vector<char> lista;
    for (;;) {
        const ssize_t tamanho = flistxattr(fd, nullptr, 0);
        if (tamanho < 0) return errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
        lista.resize(static_cast<std::size_t>(tamanho));
        const ssize_t n = flistxattr(fd, lista.data(), lista.size());
        if (n >= 0 && static_cast<std::size_t>(n) <= lista.size()) {
            lista.resize(static_cast<std::size_t>(n));
            break;
        }
        // One was added in between: listed again.
        if (n < 0 && errno != ERANGE) return errno;
    }
    for (std::size_t i = 0; i < lista.size();) {
        const std::string nome(lista.data() + i);
        if (de_acesso(nome)) nomes.push_back(nome);
        i += nome.size() + 1;
    }
    return 0;
}

// The value of fd's attribute nome, in valor: 0, or the errno value.
int atributo(int fd, const std::string &nome, std::string &valor) {
    for (;;) {
        const ssize_t tamanho = fgetxattr(fd, nome.c_str(), nullptr, 0);
        if (tamanho < 0) return errno;
        valor.resize(static_cast<std::size_t>(tamanho));
        const ssize_t n = fgetxattr(fd, nome.c_str(), valor.data(), valor.size());
        if (n >= 0 && static_cast<std::size_t>(n) <= valor.size()) {
            valor.resize(static_cast<std::size_t>(n));
            return 0;
        }
        // Changed in between: read again.
        if (n < 0 && errno != ERANGE) return errno;
    }
}

// Gives the file para every attribute of the file de that is part of its
// access, and takes from it an access control list de does not have (one
// the folder's default gave it): 0, or diario_sem_acesso.
int copia_o_acesso(int de, int para) {
    std::vector<std::string> dele, deste;
    if (atributos_de_acesso(de, dele) != 0 || atributos_de_acesso(para, deste) != 0)
        return diario_sem_acesso;
    for (const std::string &nome : deste) {
        const bool tem = std::find(dele.begin(), dele.end(), nome) != dele.end();
        if (!tem && nome == "system.posix_acl_access" && fremovexattr(para, nome.c_str()) != 0)
            return diario_sem_acesso;
    }
    for (const std::string &nome : dele) {
        std::string valor, atual;
        if (atributo(de, nome, valor) != 0) return diario_sem_acesso;
        // A label the system already gave needs no right to set again.
        if (atributo(para, nome, atual) == 0 && atual == valor) continue;
        if (fsetxattr(para, nome.c_str(), valor.data(), valor.size(), 0) != 0)
            return diario_sem_acesso;
    }
    return 0;
}

// Renames de to para, never over a file already named para: 0, or the
// errno value (EEXIST when para is taken).
int renomeia_sem_substituir(const std::string &de, const std::string &para) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A second name first, which fails on one taken, then the first dropped.
    if (link(de.c_str(), para.c_str()) != 0) return errno;
    return unlink(de.c_str()) == 0 ? 0 : errno;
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
            if (nome != diario_substituido) return nome != 0 ? nome : confere_links();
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

    std::vector<Sobra> sobras(const std::function<bool(const Leitura &)> &e_copia) override {
        std::vector<Sobra> deixadas;
        char *real = realpath(caminho_.c_str(), nullptr);
        if (real == nullptr) return deixadas;
        const std::string destino = real;
        std::free(real);
        const std::string pasta = pasta_de(destino);
        const std::string prefixo = prefixo_do_substituto(nome_de(destino));
        // The names first: a file renamed while the folder is read could
        // be read again under its new name.
        std::vector<std::string> nomes;
        if (DIR *lida = opendir(pasta.c_str()); lida != nullptr) {
            while (const dirent *entrada = readdir(lida)) {
                if (e_substituto(std::string_view(entrada->d_name), std::string_view(prefixo)))
                    nomes.push_back(pasta + "/" + entrada->d_name);
            }
            closedir(lida);
        }
        for (const std::string &nome : nomes) {
            const int fd = open(nome.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) {
                // Gone meanwhile: a console's rewrite took its name back.
                if (errno != ENOENT) deixadas.push_back({nome, "", errno});
                continue;
            }
            struct stat estado;
            bool copia = false;
            // Not a regular file: none of this journal's, and nothing to do with it.
            if (fstat(fd, &estado) == 0 && S_ISREG(estado.st_mode)) {
                std::uint64_t lido = 0;
                copia = e_copia([fd, &lido](char *destino, std::size_t n, std::size_t &lidos) {
                    ssize_t r;
                    while ((r = pread(fd, destino, n, static_cast<off_t>(lido))) < 0 &&
                           errno == EINTR) {
                    }
                    if (r < 0) return errno;
                    lidos = static_cast<std::size_t>(r);
                    lido += lidos;
                    return 0;
                });
                if (!copia) deixadas.push_back(guarda(nome));
            }
            close(fd);
            if (copia) unlink(nome.c_str());
        }
        return deixadas;
    }

    int substitui(std::string_view texto, std::string &deixado) override {
        if (const int erro = confere_links(); erro != 0) return erro;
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
        if (const int erro = poe_no_lugar(novo, destino, deixado); erro != 0) return erro;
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
        if (fchmod(fd, estado.st_mode & 07777) != 0) return errno;
        // The list after the mode, which would change its mask.
        return copia_o_acesso(fd_, fd);
    }
    // diario_com_links when the journal's file has another name than its own.
    int confere_links() {
        struct stat estado;
        if (fstat(fd_, &estado) != 0) return errno;
        return estado.st_nlink > 1 ? diario_com_links : 0;
    }
    // Keeps the file nome, which may hold changes the journal does not, under
    // a name that says so, taking no other file's: where it went, or why not.
    static Sobra guarda(const std::string &nome) {
        Sobra sobra{nome, "", 0};
        for (int vez = 1; vez <= 100; vez++) {
            std::string guardada = nome + std::string(marca_de_guardada);
            if (vez > 1) guardada += "." + std::to_string(vez);
            sobra.erro = renomeia_sem_substituir(nome, guardada);
            if (sobra.erro == 0) sobra.guardada = guardada;
            if (sobra.erro != EEXIST) break;
        }
        return sobra;
    }
    // Puts the new file under destino, the journal's name, never over
    // another file than the journal.
    int poe_no_lugar(NovoArquivo &novo, const std::string &destino, std::string &deixado) {
        struct stat aberto, proprio, trocado;
        if (fstat(fd_, &aberto) != 0 || fstat(novo.fd(), &proprio) != 0) return errno;
        // Exchanged, the journal's file is left under the new file's name,
        // where it can be told whether it was this one; if not, it goes
        // back. Checked first and then renamed over, another program could
        // put a file in its place in between.
        const int erro = troca(novo.nome(), destino);
        if (erro == 0) {
            if (lstat(novo.nome().c_str(), &trocado) == 0 && mesmo(aberto, trocado)) {
                // The old journal: a crash before this leaves it as one of
                // the leftovers a start removes.
                unlink(novo.nome().c_str());
                return 0;
            }
            // Exchanged again, the file found goes back under the name and
            // the new file comes back under its own, unless another rewrite
            // put a file under the name in between: then that one comes
            // back, and stays where it is. A plain rename would put the
            // file found over whatever is under the name by then.
            const int volta = troca(novo.nome(), destino);
            if (volta == 0 && lstat(novo.nome().c_str(), &trocado) == 0 && mesmo(proprio, trocado))
                return diario_substituido;
            deixado = novo.nome();
            novo.deixa_o_nome();
            return volta == 0 ? diario_desencontrado : diario_fora_do_lugar;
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

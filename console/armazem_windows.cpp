// SPDX-License-Identifier: MIT
// The journal on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "armazem.h"

namespace {

// The errno value for what GetLastError says: only another program holding
// a file is told apart; anything else is an I/O error.
int erro_do_sistema() {
    const DWORD erro = GetLastError();
    return erro == ERROR_ACCESS_DENIED || erro == ERROR_SHARING_VIOLATION ? EACCES : EIO;
}

HANDLE identificador(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool igual(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The folder that holds the open file fd, and its name there: false when
// Windows cannot say.
bool onde_esta(int fd, std::wstring &pasta, std::wstring &nome) {
    // The longest path Windows has, so that one call is enough.
    std::wstring caminho(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(identificador(fd), caminho.data(),
                                              static_cast<DWORD>(caminho.size()), 0);
    if (n == 0 || n >= caminho.size()) return false;
    caminho.resize(n);
    const std::size_t barra = caminho.rfind(L'\\');
    pasta = caminho.substr(0, barra + 1);
    nome = caminho.substr(barra + 1);
    return true;
}

// The prefix of a rewrite's new files beside the journal named nome.
std::wstring prefixo_de(const std::wstring &nome) {
    std::string utf8(nome.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, nome.data(), static_cast<int>(nome.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    const std::string prefixo = prefixo_do_substituto(utf8);
    return std::wstring(prefixo.begin(), prefixo.end());
}

// A handle made by CreateFileW, as a descriptor that appends (and, as any
// such descriptor not asked for text, does not translate line ends).
int descritor_para(HANDLE arquivo) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(arquivo), _O_APPEND);
    if (fd < 0) CloseHandle(arquivo);
    return fd;
}

class ArmazemEmArquivo final : public Armazem {
public:
    ArmazemEmArquivo(int fd, std::string caminho) : fd_(fd), caminho_(std::move(caminho)) {}
    ~ArmazemEmArquivo() override {
        if (fd_ >= 0) _close(fd_);
        // A new file that never took the journal's name holds nothing of it.
        if (!temporario_.empty()) DeleteFileW(temporario_.c_str());
    }
    ArmazemEmArquivo(const ArmazemEmArquivo &) = delete;
    ArmazemEmArquivo &operator=(const ArmazemEmArquivo &) = delete;

    int tranca() override {
        OVERLAPPED inicio{};
        if (!LockFileEx(identificador(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        MAXDWORD, MAXDWORD, &inicio))
            return GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
        // A new file is locked before it takes the name; the journal, at
        // the start.
        if (temporario_.empty()) remove_sobras();
        return 0;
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
        const __int64 atual = _filelengthi64(fd_);
        if (atual < 0) return errno;
        if (static_cast<std::uint64_t>(atual) < tamanho) return diario_encurtado;
        return _chsize_s(fd_, static_cast<__int64>(tamanho));
    }
    // A file open here without FILE_SHARE_DELETE can be neither removed
    // nor renamed by another Windows program; under Wine, a program of the
    // host can.
    int confere_nome() override {
        const HANDLE nomeado = CreateFileA(caminho_.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (nomeado == INVALID_HANDLE_VALUE) {
            const DWORD erro = GetLastError();
            return erro == ERROR_FILE_NOT_FOUND || erro == ERROR_PATH_NOT_FOUND ? diario_substituido
                                                                                : erro_do_sistema();
        }
        BY_HANDLE_FILE_INFORMATION aberto, outro;
        const bool lidos = GetFileInformationByHandle(identificador(fd_), &aberto) &&
                           GetFileInformationByHandle(nomeado, &outro);
        const int erro = lidos ? 0 : erro_do_sistema();
        CloseHandle(nomeado);
        if (erro != 0) return erro;
        return igual(aberto, outro) ? 0 : diario_substituido;
    }
    bool mesmo_arquivo(int descritor) override {
        BY_HANDLE_FILE_INFORMATION nosso, outro;
        return GetFileInformationByHandle(identificador(fd_), &nosso) &&
               GetFileInformationByHandle(identificador(descritor), &outro) && igual(nosso, outro);
    }

    int cria_substituto(std::unique_ptr<Armazem> &novo) override {
        // Beside the file itself, not a link to it, as on other systems.
        std::wstring pasta, nome;
        if (!onde_esta(fd_, pasta, nome)) return erro_do_sistema();
        const std::wstring prefixo = pasta + prefixo_de(nome);
        // A name of its own each time: a file of the user's is never taken.
        const wchar_t letras[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
        unsigned long long semente = GetTickCount64() * 2654435761u + GetCurrentProcessId();
        for (unsigned tentativa = 0; tentativa < 100; tentativa++, semente += 7919) {
            std::wstring temporario = prefixo;
            for (unsigned long long resto = semente, i = 0; i < proprios_do_substituto; i++) {
                temporario += letras[resto % 36];
                resto /= 36;
            }
            const HANDLE arquivo = CreateFileW(temporario.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (arquivo == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS) continue;
                return erro_do_sistema();
            }
            const int fd = descritor_para(arquivo);
            if (fd < 0) {
                DeleteFileW(temporario.c_str());
                return EMFILE;
            }
            auto substituto = std::make_unique<ArmazemEmArquivo>(fd, caminho_);
            substituto->temporario_ = temporario;
            substituto->destino_ = pasta + nome;
            novo = std::move(substituto);
            return 0;
        }
        return EEXIST;
    }
    // Windows renames a file over another only when nothing has either
    // open, so both are closed first, and the journal opened and locked
    // again after. In between a second console may take it: all it finds
    // there is what was acknowledged, and this one, unable to lock the
    // journal again, stops.
    int substitui(Armazem &outro) override {
        auto &novo = static_cast<ArmazemEmArquivo &>(outro);
        // Closed, the journal could be replaced by a program of the host
        // under Wine, between this check and the rename.
        if (const int nome = confere_nome(); nome != 0) return nome;
        BY_HANDLE_FILE_INFORMATION antes;
        if (!GetFileInformationByHandle(identificador(fd_), &antes)) return erro_do_sistema();
        _close(novo.fd_);
        novo.fd_ = -1;
        _close(fd_);
        fd_ = -1;
        // Written through: the rename is on disk when the call returns.
        if (MoveFileExW(novo.temporario_.c_str(), novo.destino_.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            novo.temporario_.clear();
            return toma(novo.destino_, nullptr) ? 0 : diario_perdido;
        }
        const int erro = erro_do_sistema();
        return toma(novo.destino_, &antes) ? erro : diario_perdido;
    }
    // MoveFileEx, written through, already kept the new name.
    int sincroniza_pasta() override { return 0; }

private:
    // Opens the journal at caminho again and locks it: when esperado is
    // given, only if it is that same file.
    bool toma(const std::wstring &caminho, const BY_HANDLE_FILE_INFORMATION *esperado) {
        const HANDLE arquivo = CreateFileW(caminho.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (arquivo == INVALID_HANDLE_VALUE) return false;
        fd_ = descritor_para(arquivo);
        BY_HANDLE_FILE_INFORMATION agora;
        return fd_ >= 0 && GetFileInformationByHandle(identificador(fd_), &agora) &&
               (esperado == nullptr || igual(*esperado, agora)) && tranca() == 0;
    }

    // Only this journal's: another journal's new file may be in use.
    void remove_sobras() {
        std::wstring pasta, nome;
        if (!onde_esta(fd_, pasta, nome)) return;
        const std::wstring prefixo = prefixo_de(nome);
        WIN32_FIND_DATAW achado;
        const HANDLE busca = FindFirstFileW((pasta + prefixo + L"*").c_str(), &achado);
        if (busca == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring sobra = achado.cFileName;
            if (sobra.size() == prefixo.size() + proprios_do_substituto &&
                sobra.compare(0, prefixo.size(), prefixo) == 0)
                DeleteFileW((pasta + sobra).c_str());
        } while (FindNextFileW(busca, &achado));
        FindClose(busca);
    }

    int fd_;
    std::string caminho_;  // the journal's name, as given
    std::uint64_t lido_ = 0;
    std::wstring temporario_;  // a new file's own name, until it takes the journal's
    std::wstring destino_;     // the journal's file, for a new file to take its name
};

}  // namespace

std::unique_ptr<Armazem> abre_armazem(const char *caminho, std::string &problema) {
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
        _close(fd);
        problema = "not a regular file";
        return nullptr;
    }
    auto diario = std::make_unique<ArmazemEmArquivo>(fd, caminho);
    if (const int erro_da_criacao = criado ? diario->sincroniza() : 0; erro_da_criacao != 0) {
        problema = std::strerror(erro_da_criacao);
        return nullptr;
    }
    return diario;
}

int descritor_de(std::FILE *arquivo) { return _fileno(arquivo); }

int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos) {
    const int r = _read(descritor, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
    if (r < 0) return errno;
    lidos = static_cast<std::size_t>(r);
    return 0;
}

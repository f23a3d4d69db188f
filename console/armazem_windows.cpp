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
#include <string_view>
#include <vector>

#include "armazem.h"
#include "substituto.h"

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

// A name as UTF-8, as messages and the new files' prefix take it.
std::string utf8_de(const std::wstring &nome) {
    std::string utf8(nome.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, nome.data(), static_cast<int>(nome.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// A path as a message names it: without the \\?\ that Windows puts before
// a final path.
std::string para_mensagem(const std::wstring &caminho) {
    const std::wstring_view longo = L"\\\\?\\";
    const std::wstring_view rede = L"\\\\?\\UNC\\";
    if (caminho.compare(0, rede.size(), rede) == 0)
        return "\\\\" + utf8_de(caminho.substr(rede.size()));
    if (caminho.compare(0, longo.size(), longo) == 0) return utf8_de(caminho.substr(longo.size()));
    return utf8_de(caminho);
}

// The prefix of a rewrite's new files beside the journal named nome.
std::wstring prefixo_de(const std::wstring &nome) {
    const std::string prefixo = prefixo_do_substituto(utf8_de(nome));
    return std::wstring(prefixo.begin(), prefixo.end());
}

// A handle made by CreateFileW, as a descriptor that appends (and, as any
// such descriptor not asked for text, does not translate line ends).
int descritor_para(HANDLE arquivo) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(arquivo), _O_APPEND);
    if (fd < 0) CloseHandle(arquivo);
    return fd;
}

// Writes every byte of bytes at the end of fd, or fails.
int escreve_tudo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int r = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (r < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(r));
    }
    return 0;
}

// Locks the open file fd for this process alone: 0, or EWOULDBLOCK when
// another has it.
int tranca_so(int fd) {
    OVERLAPPED inicio{};
    if (!LockFileEx(identificador(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    MAXDWORD, MAXDWORD, &inicio))
        return GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    return 0;
}

// A rewrite's new file until it takes the journal's name: dropped before,
// it is closed and removed, since it holds nothing of the journal.
class NovoArquivo {
public:
    ~NovoArquivo() {
        fecha();
        if (!nome.empty()) DeleteFileW(nome.c_str());
    }
    void fecha() {
        if (fd >= 0) _close(fd);
        fd = -1;
    }
    int fd = -1;
    std::wstring nome;
};

class ArmazemEmArquivo final : public Armazem {
public:
    ArmazemEmArquivo(int fd, std::string caminho) : fd_(fd), caminho_(std::move(caminho)) {}
    ~ArmazemEmArquivo() override {
        if (fd_ >= 0) _close(fd_);
    }
    ArmazemEmArquivo(const ArmazemEmArquivo &) = delete;
    ArmazemEmArquivo &operator=(const ArmazemEmArquivo &) = delete;

    int tranca() override {
        if (const int erro = tranca_so(fd_); erro != 0) return erro;
        BY_HANDLE_FILE_INFORMATION estado;
        if (!GetFileInformationByHandle(identificador(fd_), &estado)) return erro_do_sistema();
        return estado.nNumberOfLinks > 1 ? diario_com_links : 0;
    }
    int le(char *destino, std::size_t n, std::size_t &lidos) override {
        if (_lseeki64(fd_, static_cast<__int64>(lido_), SEEK_SET) < 0) return errno;
        const int r = _read(fd_, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
        if (r < 0) return errno;
        lidos = static_cast<std::size_t>(r);
        lido_ += lidos;
        return 0;
    }
    int acrescenta(std::string_view bytes) override { return escreve_tudo(fd_, bytes); }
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

    // Windows renames a file over another only when nothing has either
    // open, so both are closed first, and the journal opened and locked
    // again after. In between a second console may take it: all it finds
    // there is what was acknowledged, and this one, unable to lock the
    // journal again, stops.
    std::vector<Sobra> sobras(const std::function<bool(const Leitura &)> &e_copia) override {
        std::vector<Sobra> deixadas;
        std::wstring pasta, nome;
        if (!onde_esta(fd_, pasta, nome)) return deixadas;
        const std::wstring prefixo = prefixo_de(nome);
        std::vector<std::wstring> nomes;
        WIN32_FIND_DATAW achado;
        const HANDLE busca = FindFirstFileW((pasta + prefixo + L"*").c_str(), &achado);
        if (busca != INVALID_HANDLE_VALUE) {
            do {
                if (e_substituto(std::wstring_view(achado.cFileName), std::wstring_view(prefixo)))
                    nomes.push_back(pasta + achado.cFileName);
            } while (FindNextFileW(busca, &achado));
            FindClose(busca);
        }
        for (const std::wstring &sobra : nomes) {
            const HANDLE arquivo = CreateFileW(
                sobra.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (arquivo == INVALID_HANDLE_VALUE) {
                if (GetLastError() != ERROR_FILE_NOT_FOUND)
                    deixadas.push_back({para_mensagem(sobra), "", erro_do_sistema()});
                continue;
            }
            const bool copia = e_copia([arquivo](char *destino, std::size_t n, std::size_t &lidos) {
                DWORD r = 0;
                if (!ReadFile(arquivo, destino, static_cast<DWORD>(n > 1 << 30 ? 1 << 30 : n), &r,
                              nullptr))
                    return erro_do_sistema();
                lidos = r;
                return 0;
            });
            CloseHandle(arquivo);
            if (copia)
                DeleteFileW(sobra.c_str());
            else
                deixadas.push_back(guarda(sobra));
        }
        return deixadas;
    }

    int substitui(std::string_view texto, std::string &) override {
        // Beside the file itself, not a link to it, as on other systems.
        std::wstring pasta, nome;
        if (!onde_esta(fd_, pasta, nome)) return erro_do_sistema();
        BY_HANDLE_FILE_INFORMATION estado;
        if (!GetFileInformationByHandle(identificador(fd_), &estado)) return erro_do_sistema();
        if (estado.nNumberOfLinks > 1) return diario_com_links;
        NovoArquivo novo;
        if (const int erro = cria(pasta + prefixo_de(nome), novo); erro != 0) return erro;
        if (const int erro = escreve_tudo(novo.fd, texto); erro != 0) return erro;
        if (_commit(novo.fd) != 0) return errno;
        if (const int erro = tranca_so(novo.fd); erro != 0) return erro;
        // Closed, the journal could be replaced by a program of the host
        // under Wine, between this check and the rename.
        if (const int erro = confere_nome(); erro != 0) return erro;
        BY_HANDLE_FILE_INFORMATION antes;
        if (!GetFileInformationByHandle(identificador(fd_), &antes)) return erro_do_sistema();
        novo.fecha();
        _close(fd_);
        fd_ = -1;
        // Written through: the rename is on disk when the call returns.
        const std::wstring destino = pasta + nome;
        if (MoveFileExW(novo.nome.c_str(), destino.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            novo.nome.clear();
            return toma(destino, nullptr) ? 0 : diario_perdido;
        }
        const int erro = erro_do_sistema();
        return toma(destino, &antes) ? erro : diario_perdido;
    }
    // MoveFileEx, written through, already kept the new name.
    int sincroniza_pasta() override { return 0; }

private:
    // A new, empty file named prefixo and six characters of its own, so
    // that a file of the user's is never taken.
    static int cria(const std::wstring &prefixo, NovoArquivo &novo) {
        const wchar_t letras[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
        unsigned long long semente = GetTickCount64() * 2654435761u + GetCurrentProcessId();
        for (unsigned tentativa = 0; tentativa < 100; tentativa++, semente += 7919) {
            std::wstring nome = prefixo;
            for (unsigned long long resto = semente, i = 0; i < proprios_do_substituto; i++) {
                nome += letras[resto % 36];
                resto /= 36;
            }
            const HANDLE arquivo = CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (arquivo == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS) continue;
                return erro_do_sistema();
            }
            novo.nome = nome;
            novo.fd = descritor_para(arquivo);
            return novo.fd < 0 ? EMFILE : 0;
        }
        return EEXIST;
    }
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
               (esperado == nullptr || igual(*esperado, agora)) && tranca_so(fd_) == 0;
    }

    // Keeps the file nome, which may hold changes the journal does not, under
    // a name that says so, taking no other file's: where it went, or why not.
    static Sobra guarda(const std::wstring &nome) {
        Sobra sobra{para_mensagem(nome), "", 0};
        const std::wstring marca(marca_de_guardada.begin(), marca_de_guardada.end());
        for (int vez = 1; vez <= 100; vez++) {
            std::wstring guardada = nome + marca;
            if (vez > 1) guardada += L"." + std::to_wstring(vez);
            // Without MOVEFILE_REPLACE_EXISTING: a file already named so stays.
            if (MoveFileExW(nome.c_str(), guardada.c_str(), MOVEFILE_WRITE_THROUGH)) {
                sobra.guardada = para_mensagem(guardada);
                sobra.erro = 0;
                break;
            }
            const DWORD erro = GetLastError();
            sobra.erro = erro_do_sistema();
            if (erro != ERROR_ALREADY_EXISTS && erro != ERROR_FILE_EXISTS) break;
        }
        return sobra;
    }

    int fd_;
    std::string caminho_;  // the journal's name, as given
    std::uint64_t lido_ = 0;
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

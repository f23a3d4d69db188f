// SPDX-License-Identifier: MIT
// The shared queue's base in an SQLite database: WAL mode, synchronous
// FULL, each batch of changes one BEGIN IMMEDIATE transaction. Names reach
// SQLite as bound parameters only.
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#ifdef __linux__
#include <sys/vfs.h>
#endif

#include "base.h"
#include "gramatica.h"

namespace {

// The header's application id, "FPrH", tells a base of ours from any other
// SQLite database; user_version is the schema's version.
constexpr std::int32_t aplicacao = 0x46507248;
constexpr std::int32_t versao_do_esquema = 1;

// A desk waits this long for another to finish its transaction before its
// line is refused as busy.
constexpr int espera_ms = 10000;

// The schema. fila is the heap array, position by position; mudancas every
// change carried out, numbered in commit order; chamadas every retira,
// under its change's number.
const char esquema[] =
    "CREATE TABLE fila (posicao INTEGER PRIMARY KEY, nome TEXT NOT NULL,"
    " prioridade INTEGER NOT NULL);"
    "CREATE TABLE mudancas (numero INTEGER PRIMARY KEY, quando INTEGER NOT NULL,"
    " mesa TEXT NOT NULL, linha TEXT NOT NULL);"
    "CREATE TABLE chamadas (numero INTEGER PRIMARY KEY REFERENCES mudancas (numero),"
    " quando INTEGER NOT NULL, mesa TEXT NOT NULL, nome TEXT NOT NULL,"
    " prioridade INTEGER NOT NULL);";

// A prepared statement, kept for the connection's life.
class Comando {
public:
    Comando() = default;
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;
    ~Comando() { sqlite3_finalize(stmt_); }

    int prepara(sqlite3 *db, const char *sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    sqlite3_stmt *get() const { return stmt_; }
    void liga(int i, std::int64_t valor) { sqlite3_bind_int64(stmt_, i, valor); }
    void liga(int i, std::string_view texto) {
        sqlite3_bind_text(stmt_, i, texto.data(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
    }
    // One step; SQLITE_ROW or SQLITE_DONE when it went well.
    int passo() { return sqlite3_step(stmt_); }
    // Ready for the next use, its bindings dropped.
    void recomeca() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t inteiro(int i) const { return sqlite3_column_int64(stmt_, i); }
    std::string texto(int i) const {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
        return p == nullptr
                   ? std::string()
                   : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
    }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

// An entry read back from the base is taken only as a console would take it.
bool paciente_valido(const std::string &nome, std::int64_t prioridade) {
    return problema_do_nome(nome).empty() && prioridade >= INT32_MIN && prioridade <= INT32_MAX &&
           nome.find('\0') == std::string::npos;
}

class BaseSqlite final : public Base {
public:
    // vez is the base's file opened once more, for the desks' turns, or -1
    // for one that only reads.
    BaseSqlite(sqlite3 *db, int vez, bool so_leitura, std::string mesa)
        : db_(db), vez_(vez), so_leitura_(so_leitura), mesa_(std::move(mesa)) {}
    ~BaseSqlite() override {
        if (mudando_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // The statements first: a connection with statements left is not closed.
        versao_.reset();
        le_fila_.reset();
        grava_posicao_.reset();
        corta_fila_.reset();
        registra_mudanca_.reset();
        registra_chamada_.reset();
        ultimas_chamadas_.reset();
        chamadas_depois_.reset();
        sqlite3_close(db_);
        // Only now: closing any descriptor of the file drops the locks
        // SQLite holds on it in this process.
        if (vez_ >= 0) close(vez_);
    }

    // "" when the statements could be prepared.
    std::string prepara() {
        const struct {
            std::unique_ptr<Comando> *comando;
            const char *sql;
        } todos[] = {
            {&versao_, "PRAGMA data_version"},
            {&le_fila_, "SELECT posicao, nome, prioridade FROM fila ORDER BY posicao"},
            {&grava_posicao_,
             "INSERT OR REPLACE INTO fila (posicao, nome, prioridade) VALUES (?, ?, ?)"},
            {&corta_fila_, "DELETE FROM fila WHERE posicao >= ?"},
            {&registra_mudanca_, "INSERT INTO mudancas (quando, mesa, linha) VALUES (?, ?, ?)"},
            {&registra_chamada_,
             "INSERT INTO chamadas (numero, quando, mesa, nome, prioridade) VALUES (?, ?, ?, ?, "
             "?)"},
            {&ultimas_chamadas_,
             "SELECT numero, quando, mesa, nome, prioridade FROM chamadas"
             " ORDER BY numero DESC LIMIT ?"},
            {&chamadas_depois_,
             "SELECT numero, quando, mesa, nome, prioridade FROM chamadas WHERE numero > ?"
             " ORDER BY numero LIMIT ?"},
        };
        for (const auto &c : todos) {
            *c.comando = std::make_unique<Comando>();
            if ((*c.comando)->prepara(db_, c.sql) != SQLITE_OK) return sqlite3_errmsg(db_);
        }
        return "";
    }

    std::string atualiza(FilaPrio *fp, bool para_mudar, bool &recarregou) override {
        recarregou = false;
        if (mudando_) return "";
        if (para_mudar && so_leitura_) return "it is read-only";
        // To read, no transaction: the version is read before the array, so
        // a change committed between the two is only read again next time.
        if (!para_mudar) return le(fp, recarregou);
        if (const int erro = toma_a_vez(); erro != 0) return std::strerror(erro);
        if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            solta_a_vez();
            return rc == SQLITE_BUSY ? "it is busy: another program has held it for " +
                                           std::to_string(espera_ms / 1000) + " seconds"
                                     : sqlite3_errmsg(db_);
        }
        if (std::string problema = le(fp, recarregou); !problema.empty()) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            solta_a_vez();
            return problema;
        }
        mudando_ = true;
        return "";
    }

    bool mudando() const override { return mudando_; }

    std::string registra(std::string_view linha, const Paciente *chamado) override {
        const std::int64_t quando = agora();
        Comando &m = *registra_mudanca_;
        m.liga(1, quando);
        m.liga(2, mesa_);
        m.liga(3, linha);
        const int rc = m.passo();
        m.recomeca();
        if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
        if (chamado == nullptr) return "";
        Comando &c = *registra_chamada_;
        c.liga(1, sqlite3_last_insert_rowid(db_));
        c.liga(2, quando);
        c.liga(3, mesa_);
        c.liga(4, chamado->nome);
        c.liga(5, chamado->prioridade);
        const int rc_chamada = c.passo();
        c.recomeca();
        return rc_chamada == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    }

    std::string conclui(const FilaPrio *fp) override {
        if (!mudando_) return "";
        const std::vector<Paciente> arranjo = arranjo_de(fp);
        std::string problema = grava(arranjo);
        if (problema.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            problema = sqlite3_errmsg(db_);
        if (!problema.empty()) {
            desfaz();
            return problema;
        }
        mudando_ = false;
        solta_a_vez();
        espelho_ = arranjo;
        return "";
    }

    void desfaz() override {
        if (mudando_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            solta_a_vez();
        }
        mudando_ = false;
        sujo_ = true;
    }

    std::string chamadas(std::size_t quantas, std::int64_t depois_de,
                         std::vector<Chamada> &lista) override {
        lista.clear();
        const bool ultimas = depois_de < 0;
        Comando &c = ultimas ? *ultimas_chamadas_ : *chamadas_depois_;
        if (!ultimas) c.liga(1, depois_de);
        c.liga(ultimas ? 1 : 2, static_cast<std::int64_t>(quantas));
        int rc;
        std::string problema;
        while ((rc = c.passo()) == SQLITE_ROW) {
            Chamada chamada{c.inteiro(0),
                            c.inteiro(1),
                            c.texto(2),
                            {static_cast<int>(c.inteiro(4)), c.texto(3)}};
            if (!paciente_valido(chamada.paciente.nome, c.inteiro(4)) ||
                !problema_do_nome(chamada.mesa).empty()) {
                problema = "it holds a call that no console made";
                break;
            }
            lista.push_back(std::move(chamada));
        }
        if (problema.empty() && rc != SQLITE_ROW && rc != SQLITE_DONE)
            problema = sqlite3_errmsg(db_);
        c.recomeca();
        if (!problema.empty()) {
            lista.clear();
            return problema;
        }
        if (ultimas) lista = {lista.rbegin(), lista.rend()};
        return "";
    }

    bool so_leitura() const override { return so_leitura_; }

private:
    // Desks that change the base wait their turn in a queue the system keeps
    // (an flock on the file, dropped when a desk dies), each woken as the
    // one before it commits; SQLite's own lock, taken next, then finds the
    // base free. Its busy timeout only polls, and with several desks at
    // once would leave the base idle between their changes.
    int toma_a_vez() {
        while (flock(vez_, LOCK_EX) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    }
    void solta_a_vez() { flock(vez_, LOCK_UN); }

    // Reads the array into fp when the base changed since it was last read.
    std::string le(FilaPrio *fp, bool &recarregou) {
        Comando &v = *versao_;
        int rc = v.passo();
        const std::int64_t versao = v.inteiro(0);
        v.recomeca();
        if (rc != SQLITE_ROW) return sqlite3_errmsg(db_);
        if (!sujo_ && versao == versao_lida_) return "";

        std::vector<Paciente> arranjo;
        std::string problema;
        Comando &f = *le_fila_;
        while ((rc = f.passo()) == SQLITE_ROW) {
            const std::int64_t prioridade = f.inteiro(2);
            std::string nome = f.texto(1);
            if (f.inteiro(0) != static_cast<std::int64_t>(arranjo.size()) ||
                arranjo.size() == CAPACIDADE_FILA || !paciente_valido(nome, prioridade)) {
                problema = "it holds no queue of this console's";
                break;
            }
            arranjo.push_back({static_cast<int>(prioridade), std::move(nome)});
        }
        if (problema.empty() && rc != SQLITE_DONE) problema = sqlite3_errmsg(db_);
        f.recomeca();
        if (problema.empty() && !refaz(fp, arranjo))
            problema = "it holds no queue of this console's";
        if (!problema.empty()) {
            sujo_ = true;
            return problema;
        }
        espelho_ = std::move(arranjo);
        versao_lida_ = versao;
        sujo_ = false;
        recarregou = true;
        return "";
    }

    // Writes the positions that changed since the array was read or
    // written, and drops those past its end.
    std::string grava(const std::vector<Paciente> &arranjo) {
        for (std::size_t k = 0; k < arranjo.size(); k++) {
            if (k < espelho_.size() && espelho_[k] == arranjo[k]) continue;
            Comando &g = *grava_posicao_;
            g.liga(1, static_cast<std::int64_t>(k));
            g.liga(2, arranjo[k].nome);
            g.liga(3, arranjo[k].prioridade);
            const int rc = g.passo();
            g.recomeca();
            if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
        }
        if (arranjo.size() < espelho_.size()) {
            Comando &c = *corta_fila_;
            c.liga(1, static_cast<std::int64_t>(arranjo.size()));
            const int rc = c.passo();
            c.recomeca();
            if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
        }
        return "";
    }

    sqlite3 *db_;
    int vez_;
    bool so_leitura_;
    std::string mesa_;
    bool mudando_ = false;
    bool sujo_ = true;  // fp must be read again whatever the version
    std::int64_t versao_lida_ = 0;
    std::vector<Paciente> espelho_;  // the array as the base holds it, outside a change
    std::unique_ptr<Comando> versao_, le_fila_, grava_posicao_, corta_fila_, registra_mudanca_,
        registra_chamada_, ultimas_chamadas_, chamadas_depois_;
};

// One value read by a pragma, or by any query of one row and column.
bool le_inteiro(sqlite3 *db, const char *sql, std::int64_t &valor) {
    Comando c;
    if (c.prepara(db, sql) != SQLITE_OK || c.passo() != SQLITE_ROW) return false;
    valor = c.inteiro(0);
    return true;
}

std::string texto_de(sqlite3 *db, const char *sql) {
    Comando c;
    if (c.prepara(db, sql) != SQLITE_OK || c.passo() != SQLITE_ROW) return "";
    return c.texto(0);
}

std::uint32_t grande_endian(const unsigned char *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Whether the file at caminho, which exists, is a base of ours of a version
// this console knows, read from its header before SQLite opens it; "" when
// it is.
std::string confere_cabecalho(const char *caminho) {
    const int fd = open(caminho, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    unsigned char cabecalho[100];
    std::size_t lidos = 0;
    while (lidos < sizeof cabecalho) {
        const ssize_t n = read(fd, cabecalho + lidos, sizeof cabecalho - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int erro = errno;
            close(fd);
            return std::strerror(erro);
        }
        if (n == 0) break;
        lidos += static_cast<std::size_t>(n);
    }
    close(fd);
    if (lidos == 0) return "it is empty: not a base";
    if (lidos < sizeof cabecalho || std::memcmp(cabecalho, "SQLite format 3", 16) != 0)
        return "not a base: not an SQLite database";
    if (grande_endian(cabecalho + 68) != static_cast<std::uint32_t>(aplicacao))
        return "not a base: another program's SQLite database";
    if (grande_endian(cabecalho + 60) > static_cast<std::uint32_t>(versao_do_esquema))
        return "a base of a newer version (" + std::to_string(grande_endian(cabecalho + 60)) +
               "); this console knows version " + std::to_string(versao_do_esquema);
    return "";
}

// Whether the file system holding caminho is one SQLite's locks do not hold
// on; "" when it is not, or the system cannot tell.
std::string confere_sistema_de_arquivos(const char *caminho) {
#ifdef __linux__
    struct statfs s;
    if (statfs(caminho, &s) != 0) return "";
    switch (static_cast<unsigned long>(s.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
            return "it is on a network file system, where the desks' locks do not hold";
        default:
            return "";
    }
#else
    (void)caminho;
    return "";
#endif
}

std::string pasta_de(const std::string &caminho) {
    const std::size_t barra = caminho.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

std::string executa(sqlite3 *db, const char *sql) {
    char *erro = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) == SQLITE_OK) return "";
    std::string problema = erro != nullptr ? erro : sqlite3_errmsg(db);
    sqlite3_free(erro);
    return problema;
}

// Writes a new base holding inicial in the empty file at caminho.
std::string escreve_nova(const char *caminho, const std::vector<Paciente> &inicial) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(caminho, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string problema = db != nullptr ? sqlite3_errmsg(db) : std::strerror(ENOMEM);
        sqlite3_close(db);
        return problema;
    }
    // Small pages: a change writes a page of each table to the log, and
    // syncs them, before it is answered.
    std::string problema = executa(db, "PRAGMA page_size = 1024");
    if (problema.empty()) problema = executa(db, "PRAGMA journal_mode = WAL");
    if (problema.empty()) problema = executa(db, "PRAGMA synchronous = FULL");
    if (problema.empty()) problema = executa(db, "BEGIN IMMEDIATE");
    if (problema.empty()) problema = executa(db, esquema);
    if (problema.empty()) {
        Comando insere;
        if (insere.prepara(db, "INSERT INTO fila (posicao, nome, prioridade) VALUES (?, ?, ?)") !=
            SQLITE_OK)
            problema = sqlite3_errmsg(db);
        for (std::size_t k = 0; problema.empty() && k < inicial.size(); k++) {
            insere.liga(1, static_cast<std::int64_t>(k));
            insere.liga(2, inicial[k].nome);
            insere.liga(3, inicial[k].prioridade);
            if (insere.passo() != SQLITE_DONE) problema = sqlite3_errmsg(db);
            insere.recomeca();
        }
    }
    const std::string versoes = "PRAGMA application_id = " + std::to_string(aplicacao) +
                                "; PRAGMA user_version = " + std::to_string(versao_do_esquema);
    if (problema.empty()) problema = executa(db, versoes.c_str());
    if (problema.empty()) problema = executa(db, "COMMIT");
    // Into the file itself, so that its header says what it is before
    // anyone else can open it.
    if (problema.empty()) problema = executa(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (sqlite3_close(db) != SQLITE_OK && problema.empty()) problema = "cannot close it";
    return problema;
}

// Makes a new base at caminho, in a file beside it put in place only once
// it is whole, so that no desk ever opens a base half made. EEXIST in erro
// when another file took the name meanwhile.
std::string cria(const char *caminho, const std::vector<Paciente> &inicial, int &erro) {
    erro = 0;
    std::string nome = std::string(caminho) + ".nova.XXXXXX";
    const int fd = mkstemp(nome.data());
    if (fd < 0) {
        erro = errno;
        return std::strerror(erro);
    }
    // As any file made for its owner is: what the umask allows.
    const mode_t mascara = umask(0);
    umask(mascara);
    fchmod(fd, 0666 & ~mascara);
    close(fd);
    std::string problema = escreve_nova(nome.c_str(), inicial);
    if (problema.empty() && link(nome.c_str(), caminho) != 0) {
        erro = errno;
        problema = std::strerror(erro);
    }
    for (const char *resto : {"", "-wal", "-shm"}) unlink((nome + resto).c_str());
    if (problema.empty()) {
        // The new name survives a power cut only once its folder is synced.
        const int pasta = open(pasta_de(caminho).c_str(), O_RDONLY | O_CLOEXEC);
        if (pasta >= 0) {
            fsync(pasta);
            close(pasta);
        }
    }
    return problema;
}

}  // namespace

bool ha_base() { return true; }

std::string mesa_padrao() {
    if (const passwd *usuario = getpwuid(getuid());
        usuario != nullptr && problema_do_nome(usuario->pw_name).empty())
        return usuario->pw_name;
    return "mesa";
}

std::unique_ptr<Base> abre_base(const char *caminho, const ComoAbrir &como,
                                const std::vector<Paciente> *inicial, std::string &problema) {
    struct stat estado;
    bool existe = stat(caminho, &estado) == 0;
    if (!existe && errno != ENOENT) {
        problema = std::strerror(errno);
        return nullptr;
    }
    if (existe && inicial != nullptr) {
        problema = "it exists already: a base is started from a journal only when it is new";
        return nullptr;
    }
    if (!existe) {
        if (como.so_leitura) {
            problema = std::strerror(ENOENT);
            return nullptr;
        }
        if (problema = confere_sistema_de_arquivos(pasta_de(caminho).c_str()); !problema.empty())
            return nullptr;
        int erro;
        problema = cria(caminho, inicial != nullptr ? *inicial : std::vector<Paciente>{}, erro);
        // Two desks starting on a missing base: the one that did not make it
        // opens the other's.
        if (erro == EEXIST && inicial == nullptr) problema.clear();
        if (!problema.empty()) return nullptr;
        if (stat(caminho, &estado) != 0) {
            problema = std::strerror(errno);
            return nullptr;
        }
    }
    if (!S_ISREG(estado.st_mode)) {
        problema = "not a regular file";
        return nullptr;
    }
    if (problema = confere_cabecalho(caminho); !problema.empty()) return nullptr;
    if (problema = confere_sistema_de_arquivos(caminho); !problema.empty()) return nullptr;

    // A desk that cannot write the file, or make the files beside it, only reads.
    const bool so_leitura = como.so_leitura || access(caminho, W_OK) != 0 ||
                            access(pasta_de(caminho).c_str(), W_OK) != 0;
    sqlite3 *db = nullptr;
    const int flags = so_leitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(caminho, &db, flags, nullptr) != SQLITE_OK) {
        problema = db != nullptr ? sqlite3_errmsg(db) : std::strerror(ENOMEM);
        sqlite3_close(db);
        return nullptr;
    }
    const int vez = so_leitura ? -1 : open(caminho, O_RDONLY | O_CLOEXEC);
    if (!so_leitura && vez < 0) {
        problema = std::strerror(errno);
        sqlite3_close(db);
        return nullptr;
    }
    auto base = std::make_unique<BaseSqlite>(db, vez, so_leitura, como.mesa);
    sqlite3_busy_timeout(db, espera_ms);
    if (!so_leitura) {
        // The files beside it stay when the last desk ends, so that a screen
        // that may not make them can still read it.
        int sim = 1;
        sqlite3_file_control(db, nullptr, SQLITE_FCNTL_PERSIST_WAL, &sim);
        if (texto_de(db, "PRAGMA journal_mode") != "wal") executa(db, "PRAGMA journal_mode = WAL");
        executa(db, "PRAGMA synchronous = FULL");
    }
    // The header was read first; what SQLite itself reads is checked again.
    std::int64_t id = 0, versao = 0;
    if (!le_inteiro(db, "PRAGMA application_id", id) ||
        !le_inteiro(db, "PRAGMA user_version", versao)) {
        problema = sqlite3_errmsg(db);
        return nullptr;
    }
    if (id != aplicacao || versao != versao_do_esquema) {
        problema = "not a base of this console's version " + std::to_string(versao_do_esquema);
        return nullptr;
    }
    if (problema = base->prepara(); !problema.empty()) return nullptr;
    return base;
}

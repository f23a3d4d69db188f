// SPDX-License-Identifier: MIT
// The shared base on disk: desks that take turns see one array, ties
// included; a change is kept whole or not at all; the calls are recorded;
// a file that is no base of ours is refused untouched.
#include "base.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fluxo.h"
#include "triagem.h"

namespace {

std::string le_arquivo(const std::string &caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void escreve_arquivo(const std::string &caminho, const std::string &bytes) {
    std::ofstream(caminho, std::ios::binary) << bytes;
}

// Runs SQL on the file as another program would.
void sql(const std::string &caminho, const char *texto) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, texto, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string sem_numeros(std::string texto) {
    return std::regex_replace(texto, std::regex("line [0-9]+: "), "line: ");
}

class Base_ : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mkdtemp(pasta), nullptr);
        caminho = std::string(pasta) + "/fila.base";
    }
    void TearDown() override {
        for (const char *resto : {"", "-wal", "-shm", ".outro"}) unlink((caminho + resto).c_str());
        EXPECT_EQ(rmdir(pasta), 0) << "a file was left beside the base";
    }
    std::unique_ptr<Base> abre(const std::string &mesa, bool so_leitura = false,
                               const std::vector<Paciente> *inicial = nullptr) {
        ComoAbrir como;
        como.mesa = mesa;
        como.so_leitura = so_leitura;
        std::string problema;
        std::unique_ptr<Base> base = abre_base(caminho.c_str(), como, inicial, problema);
        EXPECT_NE(base, nullptr) << problema;
        return base;
    }
    std::string recusa(const std::vector<Paciente> *inicial = nullptr) {
        std::string problema;
        EXPECT_EQ(abre_base(caminho.c_str(), ComoAbrir{}, inicial, problema), nullptr);
        return problema;
    }

    char pasta[20] = "/tmp/base-XXXXXX";
    std::string caminho;
};

// A desk: a console on its own connection to the base.
struct Mesa_ {
    Mesa_(std::unique_ptr<Base> b) : base(std::move(b)) {
        EXPECT_TRUE(triagem.usa_base(*base, "fila.base")) << erros.texto();
    }
    std::unique_ptr<Base> base;
    Fluxo saida, erros;
    Triagem triagem{saida.get(), erros.get()};
};

// Lines given in turn to two desks leave in the base, and on each desk, the
// array one console gives for the same lines in that order: each desk reads
// what the other changed before it carries out a line, ties included.
TEST_F(Base_, DuasMesasDaoOArranjoDeUmaSo) {
    const std::vector<std::vector<std::string>> roteiros = {
        {"insere 5 A", "insere 5 B", "insere 5 C", "insere 5 D", "retira", "insere 5 E", "retira",
         "insere 5 F", "lista"},
        {"insere 1 A", "insere 2 B", "insere 3 C", "insere 4 D", "insere 5 E", "altera 0 E",
         "remove C", "insere 3 G", "altera 9 A", "retira", "heap"},
        {"insere 2 A", "insere 2 B", "", "insere 2 C", "remove A", "# a comment", "remove B",
         "remove C", "retira", "insere 7 Z", "heap"},
    };
    for (const auto &linhas : roteiros) {
        SCOPED_TRACE(linhas.front());
        ASSERT_TRUE(std::remove(caminho.c_str()) == 0 || errno == ENOENT);
        for (const char *resto : {"-wal", "-shm"}) unlink((caminho + resto).c_str());
        Mesa_ a(abre("a")), b(abre("b"));
        Fluxo saida, erros;
        Triagem so(saida.get(), erros.get());
        std::string dos_dois;
        for (std::size_t i = 0; i < linhas.size(); i++) {
            Mesa_ &mesa = i % 2 == 0 ? a : b;
            ASSERT_TRUE(mesa.triagem.trata(linhas[i]));
            ASSERT_TRUE(so.trata(linhas[i]));
            dos_dois += mesa.saida.novo();
        }
        EXPECT_EQ(dos_dois, saida.texto());
        // Each console numbers its own lines.
        EXPECT_EQ(sem_numeros(a.erros.texto() + b.erros.texto()), sem_numeros(erros.texto()));
        // The desk that did not make the last change reads it too.
        Mesa_ &outra = linhas.size() % 2 == 0 ? a : b;
        ASSERT_TRUE(outra.triagem.trata("heap"));
        Mesa_ nova(abre("c"));
        EXPECT_EQ(arranjo_de(outra.triagem.fila()), arranjo_de(so.fila()));
        EXPECT_EQ(arranjo_de(nova.triagem.fila()), arranjo_de(so.fila()));
    }
}

// What a desk recorded and then dropped is nowhere: not in the base, not
// in its own queue at its next line.
TEST_F(Base_, MudancaDesfeitaNaoFica) {
    Mesa_ a(abre("a"));
    ASSERT_TRUE(a.triagem.trata("insere 4 Ana"));
    std::unique_ptr<Base> b = abre("b");
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    bool recarregou;
    ASSERT_EQ(b->atualiza(fila.get(), true, recarregou), "");
    EXPECT_TRUE(b->mudando());
    ASSERT_EQ(insere_FilaPrio(fila.get(), "Bia", 9), 1);
    ASSERT_EQ(b->registra("insere 9 Bia", nullptr), "");
    b->desfaz();
    EXPECT_FALSE(b->mudando());
    ASSERT_TRUE(a.triagem.trata("lista"));
    EXPECT_EQ(a.saida.novo(), "0) Prio: 4 \tNome: Ana\n");
    ASSERT_EQ(b->atualiza(fila.get(), false, recarregou), "");
    EXPECT_TRUE(recarregou);
    EXPECT_EQ(arranjo_de(fila.get()), (std::vector<Paciente>{{4, "Ana"}}));
}

// Each retira is recorded with its desk, its patient and the change's
// number, in commit order; the console lists the latest ones.
TEST_F(Base_, ChamadasRegistradas) {
    Mesa_ recepcao(abre("recepcao")), sala(abre("sala 2"));
    for (const char *linha : {"insere 5 Ana", "insere 7 Bia", "insere 1 Caio"})
        ASSERT_TRUE(recepcao.triagem.trata(linha));
    ASSERT_TRUE(sala.triagem.trata("retira"));
    ASSERT_TRUE(recepcao.triagem.trata("retira"));
    ASSERT_TRUE(sala.triagem.trata("retira"));
    std::vector<Chamada> lista;
    ASSERT_EQ(sala.base->chamadas(10, -1, lista), "");
    ASSERT_EQ(lista.size(), 3u);
    const struct {
        const char *mesa;
        Paciente paciente;
    } esperadas[] = {{"sala 2", {7, "Bia"}}, {"recepcao", {5, "Ana"}}, {"sala 2", {1, "Caio"}}};
    for (std::size_t i = 0; i < lista.size(); i++) {
        EXPECT_EQ(lista[i].mesa, esperadas[i].mesa);
        EXPECT_EQ(lista[i].paciente, esperadas[i].paciente);
        // Three inserts came first: the changes are numbered from 1.
        EXPECT_EQ(lista[i].numero, static_cast<std::int64_t>(4 + i));
    }
    ASSERT_EQ(sala.base->chamadas(1, -1, lista), "");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].paciente.nome, "Caio");
    ASSERT_EQ(sala.base->chamadas(1, 4, lista), "");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].paciente.nome, "Ana");

    recepcao.saida.novo();
    ASSERT_TRUE(recepcao.triagem.trata("chamadas"));
    const std::string texto = recepcao.saida.novo();
    const char *linhas[] = {"sala 2\tPrio: 7 \tNome: Bia\n", "recepcao\tPrio: 5 \tNome: Ana\n",
                            "sala 2\tPrio: 1 \tNome: Caio\n"};
    std::size_t desde = 0;
    for (const char *linha : linhas) {
        // Each after its time, HH:MM:SS and a space.
        const std::size_t achada = texto.find(linha, desde);
        ASSERT_NE(achada, std::string::npos) << texto;
        EXPECT_EQ(achada, desde + 9) << texto;
        desde = achada + std::strlen(linha);
    }
    EXPECT_EQ(desde, texto.size());
}

// One desk holds the base for a change; another that asks for it then
// waits, and carries out its own on the array the first one left.
TEST_F(Base_, UmaMesaEsperaAOutraENuncaUsaUmaCopiaVelha) {
    Mesa_ a(abre("a")), b(abre("b"));
    ASSERT_TRUE(a.triagem.trata("insere 5 Ana"));
    ASSERT_TRUE(b.triagem.trata("insere 5 Bia", false, true));  // b holds the base
    std::thread outra([&] { EXPECT_TRUE(a.triagem.trata("retira")); });
    ASSERT_TRUE(b.triagem.fecha_lote());
    outra.join();
    // Bia rose past Ana, her equal: a called her, never the stale front.
    EXPECT_EQ(a.saida.novo(), "Prio: 5 \tNome: Bia\n");
    EXPECT_EQ(a.erros.texto() + b.erros.texto(), "");
}

// A script's lines read together are one transaction: their answers, and
// their changes for the other desks, come only once the batch is kept; a
// desk that only reads meanwhile is not held up.
TEST_F(Base_, LinhasLidasJuntasNumaTransacao) {
    Mesa_ a(abre("a")), b(abre("b"));
    for (const char *linha : {"insere 5 Ana", "retira", "insere 2 Bia"})
        ASSERT_TRUE(a.triagem.trata(linha, false, true));
    EXPECT_EQ(a.saida.novo(), "");
    ASSERT_TRUE(b.triagem.trata("tamanho"));
    EXPECT_EQ(b.saida.novo(), "0 of 100\n");
    ASSERT_TRUE(a.triagem.fecha_lote());
    EXPECT_EQ(a.saida.novo(), "Prio: 5 \tNome: Ana\n");
    ASSERT_TRUE(b.triagem.trata("tamanho"));
    EXPECT_EQ(b.saida.novo(), "1 of 100\n");
}

// A file that is not a base of ours, or of a version this console does
// not know, is refused, byte for byte as it was.
TEST_F(Base_, ArquivoQueNaoEBaseRecusadoIntacto) {
    const std::string outro = caminho + ".outro";
    sql(outro, "CREATE TABLE t (x); INSERT INTO t VALUES (1)");
    { std::unique_ptr<Base> b = abre("a"); }
    const std::string base = le_arquivo(caminho);
    for (const char *resto : {"", "-wal", "-shm"}) ASSERT_EQ(unlink((caminho + resto).c_str()), 0);
    const struct {
        const char *nome;
        std::string bytes;
        const char *motivo;
    } casos[] = {
        {"vazio", "", "it is empty: not a base"},
        {"texto", "insere 5 Ana\n", "not a base: not an SQLite database"},
        {"outro", le_arquivo(outro), "not a base: another program's SQLite database"},
        {"cortada", base.substr(0, 50), "not a base: not an SQLite database"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        escreve_arquivo(caminho, caso.bytes);
        EXPECT_EQ(recusa(), caso.motivo);
        EXPECT_EQ(le_arquivo(caminho), caso.bytes);
        ASSERT_EQ(unlink(caminho.c_str()), 0);
        EXPECT_NE(access((caminho + "-wal").c_str(), F_OK), 0);
    }

    escreve_arquivo(caminho, base);
    sql(caminho, "PRAGMA user_version = 2");
    const std::string nova = le_arquivo(caminho);
    EXPECT_EQ(recusa(), "a base of a newer version (2); this console knows version 1");
    EXPECT_EQ(le_arquivo(caminho), nova);

    // A newer version still in the write-ahead log, not yet in the file's
    // header: what SQLite reads is checked too.
    escreve_arquivo(caminho, base);
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(caminho.c_str(), &db), SQLITE_OK);
        int sim = 1;
        sqlite3_file_control(db, nullptr, SQLITE_FCNTL_PERSIST_WAL, &sim);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 2",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(recusa(), "not a base of this console's version 1");
        sqlite3_close(db);
    }
    for (const char *resto : {"-wal", "-shm"}) unlink((caminho + resto).c_str());

    // A base is made from a journal's queue only when it is new.
    const std::vector<Paciente> inicial = {{3, "Ana"}};
    EXPECT_EQ(recusa(&inicial),
              "it exists already: a base is started from a journal only when it is new");
    EXPECT_EQ(le_arquivo(caminho), nova);
}

// A new base holds the array it is started with, exactly.
TEST_F(Base_, NovaComUmArranjo) {
    // Ties the inserts in position order would not rebuild.
    const std::vector<Paciente> inicial = {{5, "E"}, {5, "A"}, {5, "B"}, {1, "C"}, {5, "D"}};
    { std::unique_ptr<Base> b = abre("a", false, &inicial); }
    Mesa_ a(abre("a"));
    EXPECT_EQ(arranjo_de(a.triagem.fila()), inicial);
}

// A read-only desk reads, and refuses each change by number.
TEST_F(Base_, SoLeitura) {
    {
        Mesa_ a(abre("a"));
        ASSERT_TRUE(a.triagem.trata("insere 2 Ana"));
    }
    Mesa_ leitora(abre("a", true));
    EXPECT_EQ(leitora.erros.novo(),
              "fila_triagem: base 'fila.base' is read-only: every change will be refused\n");
    ASSERT_TRUE(leitora.triagem.trata("insere 3 Bia"));
    ASSERT_TRUE(leitora.triagem.trata("consulta"));
    EXPECT_EQ(leitora.erros.texto(),
              "fila_triagem: line 1: cannot change the base 'fila.base': it is read-only\n");
    EXPECT_EQ(leitora.saida.texto(), "Prio: 2 \tNome: Ana\n");
    EXPECT_EQ(leitora.triagem.estado(), 1);
}

// A call another program recorded that no console makes is not listed.
TEST_F(Base_, ChamadaQueNenhumaMesaFez) {
    const char *casos[] = {
        "UPDATE chamadas SET nome = 'A' || char(27) || 'B'",
        "UPDATE chamadas SET mesa = ''",
        "UPDATE chamadas SET prioridade = -4294967296",
    };
    for (const char *caso : casos) {
        SCOPED_TRACE(caso);
        {
            Mesa_ a(abre("a"));
            ASSERT_TRUE(a.triagem.trata("insere 5 Ana"));
            ASSERT_TRUE(a.triagem.trata("retira"));
        }
        sql(caminho, caso);
        std::unique_ptr<Base> b = abre("b");
        std::vector<Chamada> lista;
        EXPECT_EQ(b->chamadas(10, -1, lista), "it holds a call that no console made");
        EXPECT_TRUE(lista.empty());
        b.reset();
        for (const char *resto : {"", "-wal", "-shm"}) unlink((caminho + resto).c_str());
    }
}

// A change the base will not take, as a full disk would refuse it (a
// trigger refuses it here): the batch is refused with the base's reason,
// none of it kept nor answered, the base let go, and the console stops.
TEST_F(Base_, MudancaQueABaseNaoGuarda) {
    { std::unique_ptr<Base> criada = abre("a"); }
    sql(caminho,
        "CREATE TRIGGER nao_registra BEFORE INSERT ON mudancas WHEN NEW.linha = 'insere 1 Falha'"
        " BEGIN SELECT RAISE(ABORT, 'no room in the log'); END;"
        "CREATE TRIGGER nao_grava BEFORE INSERT ON fila WHEN NEW.nome = 'Cai'"
        " BEGIN SELECT RAISE(ABORT, 'no room in the table'); END;");
    const struct {
        const char *nome;
        std::vector<const char *> linhas;
        const char *erro;
    } casos[] = {
        {"registro",
         {"insere 3 Ana", "retira", "insere 1 Falha"},
         "fila_triagem: line 5: cannot keep the change in the base 'fila.base': no room in the "
         "log\n"},
        {"arranjo",
         {"insere 3 Ana", "retira", "insere 1 Cai"},
         "fila_triagem: lines 3 to 5: cannot keep the changes in the base 'fila.base': no room in "
         "the table\n"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Mesa_ a(abre("a")), b(abre("b"));
        // A batch kept first: the lines named are those of the batch refused.
        ASSERT_TRUE(a.triagem.trata("insere 9 Antes", false, true));
        ASSERT_TRUE(a.triagem.trata("retira"));
        a.saida.novo();
        bool seguiu = true;
        for (const char *linha : caso.linhas)
            seguiu = seguiu && a.triagem.trata(linha, false, true);
        if (seguiu) seguiu = a.triagem.fecha_lote();
        EXPECT_FALSE(seguiu);
        EXPECT_EQ(a.triagem.estado(), 1);
        EXPECT_EQ(a.saida.texto(), "");
        EXPECT_EQ(a.erros.texto(), caso.erro);
        // Else the other desk would wait for it for ever.
        ASSERT_FALSE(a.base->mudando());
        // The other desk changes the base at once, which holds nothing of it.
        ASSERT_TRUE(b.triagem.trata("insere 2 Bia"));
        ASSERT_TRUE(b.triagem.trata("chamadas"));
        ASSERT_TRUE(b.triagem.trata("lista"));
        // Of the batch refused, not its call of Ana: only the batch kept before.
        const std::string visto = b.saida.texto();
        EXPECT_EQ(visto.find("Ana"), std::string::npos) << visto;
        EXPECT_NE(visto.find("\tPrio: 9 \tNome: Antes\n0) Prio: 2 \tNome: Bia\n"),
                  std::string::npos)
            << visto;
        ASSERT_TRUE(b.triagem.trata("remove Bia"));
    }
}

// An array another program left that no console makes is not taken.
TEST_F(Base_, ArranjoQueNenhumaMesaFez) {
    const char *casos[] = {
        "DELETE FROM fila WHERE posicao = 0",                               // a gap
        "UPDATE fila SET prioridade = 9 WHERE posicao = 1",                 // no heap
        "UPDATE fila SET nome = 'A' || char(27) || 'B' WHERE posicao = 0",  // a control
        "UPDATE fila SET nome = '' WHERE posicao = 0",
        "UPDATE fila SET prioridade = 4294967296 WHERE posicao = 0",
    };
    for (const char *caso : casos) {
        SCOPED_TRACE(caso);
        {
            Mesa_ a(abre("a"));
            ASSERT_TRUE(a.triagem.trata("insere 5 Ana"));
            ASSERT_TRUE(a.triagem.trata("insere 3 Bia"));
        }
        sql(caminho, caso);
        std::unique_ptr<Base> b = abre("b");
        std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(),
                                                                   &libera_FilaPrio);
        bool recarregou;
        EXPECT_EQ(b->atualiza(fila.get(), false, recarregou),
                  "it holds no queue of this console's");
        // A console does not start on it.
        Fluxo saida, erros;
        Triagem triagem(saida.get(), erros.get());
        EXPECT_FALSE(triagem.usa_base(*b, "fila.base"));
        EXPECT_EQ(erros.texto(),
                  "fila_triagem: cannot read the base 'fila.base': it holds no queue of this "
                  "console's\n");
        b.reset();
        for (const char *resto : {"", "-wal", "-shm"}) unlink((caminho + resto).c_str());
    }
}

}  // namespace

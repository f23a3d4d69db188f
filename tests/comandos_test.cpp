// SPDX-License-Identifier: MIT
// The command table alone, below the console's loop: each row found by
// its word, and its function carried out on a queue.
#include "comandos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

TEST(Comandos, CadaLinhaPelaSuaPalavra) {
    for (const Comando &c : tabela_de_comandos()) EXPECT_EQ(procura_comando(c.palavra), &c);
    for (std::string_view outra : {"", "INSERE", "inser", "inseres", "insere "})
        EXPECT_EQ(procura_comando(outra), nullptr) << outra;
}

// Lines read by the grammar as their row says, and carried out in turn on
// one queue: what each prints or why it is refused, and whether it changed
// the queue.
TEST(Comandos, ExecutaNaFila) {
    struct Caso {
        std::string_view palavra, resto, texto, recusa;
        bool mudou;
    };
    const Caso casos[] = {
        {"retira", "", "", "the queue is empty", false},
        {"insere", " 5 Ana", "", "", true},
        {"insere", " 7 Bia", "", "", true},
        {"consulta", "", "Prio: 7 \tNome: Bia\n", "", false},
        {"busca", " Ana", "Prio: 5 \tNome: Ana\n", "", false},
        {"busca", " Zé", "", "no patient named 'Zé' is waiting", false},
        {"altera", " 5 Ana", "", "", false},
        {"altera", " 9 Ana", "", "", true},
        {"tamanho", "", "2 of 100\n", "", false},
        {"retira", "", "Prio: 9 \tNome: Ana\n", "", true},
        {"remove", " Bia", "", "", true},
        {"remove", " Bia", "", "no patient named 'Bia' is waiting", false},
    };
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    ASSERT_NE(fila, nullptr);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.palavra) + std::string(c.resto));
        const Comando *comando = procura_comando(c.palavra);
        ASSERT_NE(comando, nullptr);
        Pedido pedido;
        ASSERT_EQ(le_argumentos(*comando, c.resto, pedido), "");
        const Resultado r = comando->executa(fila.get(), pedido, nullptr);
        EXPECT_EQ(r.texto, c.texto);
        EXPECT_EQ(r.recusa, c.recusa);
        EXPECT_EQ(r.mudou, c.mudou);
    }
}

// The help is a line per row, its usage in a column of 24.
TEST(Comandos, AjudaListaCadaLinha) {
    Pedido pedido;
    const Resultado r = procura_comando("ajuda")->executa(nullptr, pedido, nullptr);
    std::string esperada;
    for (const Comando &c : tabela_de_comandos())
        esperada += uso(c) + std::string(24 - uso(c).size(), ' ') + c.faz + "\n";
    EXPECT_EQ(r.texto, esperada);
    EXPECT_EQ(r.texto.rfind("insere PRIORIDADE NOME  adds a patient\nretira  ", 0), 0u);
}

}  // namespace

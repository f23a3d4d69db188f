// SPDX-License-Identifier: MIT
// The console's grammar alone, with no command table: a line's words read
// as a form says, and written back as the journal keeps them.
#include "gramatica.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr Forma nada{"retira", {}};
constexpr Forma so_nome{"busca", {Argumento::nome}};
constexpr Forma so_prioridade{"conta", {Argumento::prioridade}};
constexpr Forma ambos{"insere", {Argumento::prioridade, Argumento::nome}};

// What follows a command's word, read as each form says: the refusal, or
// the line as the journal keeps it.
TEST(Gramatica, LeOQueAFormaPede) {
    struct Caso {
        const Forma &forma;
        std::string_view resto, recusa, canonica;
    };
    const Caso casos[] = {
        {nada, "", "", "retira\n"},
        {nada, " \t ", "", "retira\n"},
        {nada, " x y ", "'retira' takes no words after it: 'x y'", ""},
        {so_nome, "  Ana Maria\t", "", "busca Ana Maria\n"},
        {so_nome, " ", "missing name", ""},
        {so_prioridade, " 007", "", "conta 7\n"},
        {so_prioridade, "", "missing priority", ""},
        {so_prioridade, " 5 Ana", "'conta' takes no more words after it: 'Ana'", ""},
        {so_prioridade, " x", "priority 'x' is not a whole number", ""},
        {ambos, " -0 \t Zé  ", "", "insere 0 Zé\n"},
        {ambos, " +2147483647 A", "", "insere 2147483647 A\n"},
        {ambos, "", "missing priority", ""},
        {ambos, " 5", "missing name", ""},
        {ambos, " 5x Ana", "priority '5x' is not a whole number", ""},
        {ambos, " 2147483648 Ana",
         "priority '2147483648' is out of range (-2147483648 to 2147483647)", ""},
        {ambos, " 1 A\x01", "name holds a control character", ""},
        // The first problem met from the left: past 29 bytes, a character
        // that ends at 30 is too long before the control after it is seen.
        {ambos, " 1 aaaaaaaaaaaaaaaaaaaaaaaaaaaa\xc3\xa9\x01", "name longer than 29 bytes", ""},
        {ambos, " 1 aaaaaaaaaaaaaaaaaaaaaaaaaaaa\x01\xc3\xa9", "name holds a control character",
         ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.forma.palavra) + std::string(c.resto));
        Pedido pedido;
        EXPECT_EQ(le_argumentos(c.forma, c.resto, pedido), c.recusa);
        if (c.recusa.empty()) {
            ASSERT_EQ(pedido.forma, &c.forma);
            EXPECT_EQ(canonica(pedido), c.canonica);
        } else {
            EXPECT_EQ(pedido.forma, nullptr);
        }
    }
}

// Each character of a text: its bytes, one at least, and whether it is a
// control. The walk is bounded by the text's length, so a character of no
// bytes fails at once rather than never ending.
TEST(Gramatica, CaracteresDoTexto) {
    struct Caso {
        std::string_view texto;
        std::vector<std::size_t> bytes;
        std::vector<bool> controles;
    };
    const Caso casos[] = {
        {"Jos\xe9", {1, 1, 1, 1}, {false, false, false, false}},  // Latin-1
        {"Z\xc3\xa9", {1, 2}, {false, false}},
        {"\xf0\x9f\x98\x80", {4}, {false}},
        {"\xe2\x82", {1, 1}, {false, true}},                // cut short: two bytes of Latin-1
        {"\xed\xa0\x80", {1, 1, 1}, {false, false, true}},  // a surrogate is not UTF-8
        {"\xc0\xaf", {1, 1}, {false, false}},               // nor is an overlong form
        {"\xf4\x90\x80\x80", {1, 1, 1, 1}, {false, true, true, true}},  // past U+10FFFF
        {"A\xc2\x85\xc2\xa0", {1, 2, 2}, {false, true, false}},         // NEL, then NBSP
        {"\x9b[2J", {1, 1, 1, 1}, {true, false, false, false}},
        {"\t\x1f \x7f~", {1, 1, 1, 1, 1}, {true, true, false, true, false}},
    };
    for (const Caso &c : casos) {
        // Not by cita, which walks the same characters.
        std::string bytes_do_texto;
        for (const char byte : c.texto) bytes_do_texto += std::to_string(byte & 0xff) + " ";
        SCOPED_TRACE(bytes_do_texto);
        std::vector<std::size_t> bytes;
        std::vector<bool> controles;
        for (std::size_t i = 0; i < c.texto.size() && bytes.size() < c.texto.size();) {
            const Caractere caractere = caractere_em(c.texto, i);
            ASSERT_GE(caractere.bytes, 1u) << "at " << i;
            bytes.push_back(caractere.bytes);
            controles.push_back(caractere.controle);
            i += caractere.bytes;
        }
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(controles, c.controles);
    }
}

TEST(Gramatica, UsoDeCadaForma) {
    EXPECT_EQ(uso(nada), "retira");
    EXPECT_EQ(uso(so_nome), "busca NOME");
    EXPECT_EQ(uso(so_prioridade), "conta PRIORIDADE");
    EXPECT_EQ(uso(ambos), "insere PRIORIDADE NOME");
}

// The command's word, and nothing for a blank line or a comment.
TEST(Gramatica, PalavraDoComando) {
    struct Caso {
        std::string_view linha, palavra, resto;
    };
    const Caso casos[] = {
        {"", "", ""},         {" \t ", "", ""},       {"# x", "", " x"},
        {"  #lista", "", ""}, {"lista", "lista", ""}, {"\tinsere  1 A ", "insere", "  1 A "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.linha));
        std::string_view resto = c.linha;
        EXPECT_EQ(palavra_do_comando(resto), c.palavra);
        EXPECT_EQ(resto, c.resto);
    }
}

}  // namespace

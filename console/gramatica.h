// SPDX-License-Identifier: MIT
// The console's grammar: the words of a line read into a request, as a
// command's form says, the request written back as the journal keeps it,
// and a word quoted for a message. It knows no command: the command table
// (comandos.h) gives each one's form.
#ifndef GRAMATICA_H
#define GRAMATICA_H

#include <cstddef>
#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"

class Base;

// What a command takes after its word: a priority is one word, a name the
// rest of the line, so a name comes last.
enum class Argumento : unsigned char { nenhum, prioridade, nome };

constexpr std::size_t maximo_de_argumentos = 2;

// A command's words: its own, and what it takes after it, in that order,
// the places it leaves unused nenhum.
struct Forma {
    std::string_view palavra;
    Argumento argumentos[maximo_de_argumentos];
};

// A line read as a command: its form, and the words it took.
struct Pedido {
    const Forma *forma = nullptr;  // none for a blank or comment line
    int prioridade = 0;
    char nome[TAMANHO_NOME_FILA] = "";
    Base *base = nullptr;  // the shared base, for a command that reads it
};

// What is wrong with a line as a whole, before its words are read, or "".
std::string problema_da_linha(std::string_view linha, bool longa);

// The command's word of a line, texto left holding what follows it; empty
// for a blank line or a comment (a first word starting with #).
std::string_view palavra_do_comando(std::string_view &texto);

// Reads resto, what follows the command's word, into pedido as forma says;
// "" when it is well formed, else why it is not, the first problem met
// from the left.
std::string le_argumentos(const Forma &forma, std::string_view resto, Pedido &pedido);

// What is wrong with a name, met first reading it from the left, or "".
std::string problema_do_nome(std::string_view nome);

// The command as the journal keeps it: one space between words, the
// priority in plain decimal, the name as stored.
std::string canonica(const Pedido &p);

// How the help writes a command: its word, then PRIORIDADE or NOME for
// each word it takes.
std::string uso(const Forma &forma);

// The word a table of the commands names an argument by, "prioridade" or
// "nome"; "" for nenhum.
const char *nome_do_argumento(Argumento argumento);

// The first word of texto, which is left holding what follows it.
std::string_view primeira_palavra(std::string_view &texto);

// One character of a text read as UTF-8, where it is well formed, and
// otherwise as one byte of Latin-1, as an 8-bit terminal would take it:
// its length, at least 1, and whether it is a control: C0, DEL or C1
// (U+0080 to U+009F), each of which can steer a terminal of one kind or
// the other.
struct Caractere {
    std::size_t bytes;
    bool controle;
};

// The character that starts at texto[i], i < texto.size().
Caractere caractere_em(std::string_view texto, std::size_t i);

// A word of the input as messages quote it: in single quotes, with a quote
// or a backslash in it escaped by a backslash, and each byte of a control
// character written as \xNN, so that the message reads one way and nothing
// read can steer the terminal that shows it.
std::string cita(std::string_view palavra);

#endif

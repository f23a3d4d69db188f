// SPDX-License-Identifier: MIT
// The console's grammar: a line read into a request, the request written
// back as the journal keeps it, and a word quoted for a message.
#ifndef GRAMATICA_H
#define GRAMATICA_H

#include <string>
#include <string_view>

#include "FilaPrioridadeHeap.h"

struct Comando;
class Base;

// A line read as a command: which one, and its words.
struct Pedido {
    const Comando *comando = nullptr;  // none for a blank or comment line
    int prioridade = 0;
    char nome[TAMANHO_NOME_FILA] = "";
    Base *base = nullptr;  // the shared base, for a command that reads it
};

// What is wrong with a line as a whole, before its words are read, or "".
std::string problema_da_linha(std::string_view linha, bool longa);

// Reads linha into pedido; "" when it is well formed, else why it is not.
std::string interpreta(std::string_view linha, Pedido &pedido);

// What is wrong with a name, met first reading it from the left, or "".
std::string problema_do_nome(std::string_view nome);

// The command as the journal keeps it: one space between words, the
// priority in plain decimal, the name as stored.
std::string canonica(const Pedido &p);

// The first word of texto, which is left holding what follows it.
std::string_view primeira_palavra(std::string_view &texto);

// A word of the input as messages quote it: in single quotes, with a quote
// or a backslash in it escaped by a backslash, and each byte of a control
// character written as \xNN, so that the message reads one way and nothing
// read can steer the terminal that shows it.
std::string cita(std::string_view palavra);

#endif

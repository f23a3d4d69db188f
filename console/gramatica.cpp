// SPDX-License-Identifier: MIT
#include "gramatica.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "linhas.h"

namespace {

bool branco(char c) { return c == ' ' || c == '\t'; }

// The length of the well-formed UTF-8 sequence at texto[i], or 0.
std::size_t utf8_em(std::string_view texto, std::size_t i) {
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut short fails
    // the range checks below without a length test of its own.
    auto byte = [&](std::size_t k) {
        return k < texto.size() ? static_cast<unsigned char>(texto[k]) : 0u;
    };
    const unsigned primeiro = byte(i);
    if (primeiro < 0x80) return 1;
    // The second byte's range is narrower after some leads: no overlong
    // form, no surrogate, nothing past U+10FFFF.
    std::size_t n = 0;
    unsigned menor = 0x80, maior = 0xBF;
    if (primeiro >= 0xC2 && primeiro <= 0xDF) {
        n = 2;
    } else if (primeiro >= 0xE0 && primeiro <= 0xEF) {
        n = 3;
        // For example, E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would be
        // the first surrogate, U+D800.
        if (primeiro == 0xE0) menor = 0xA0;
        if (primeiro == 0xED) maior = 0x9F;
    } else if (primeiro >= 0xF0 && primeiro <= 0xF4) {
        n = 4;
        if (primeiro == 0xF0) menor = 0x90;
        if (primeiro == 0xF4) maior = 0x8F;
    } else {
        // Leads 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5
        // and above would pass U+10FFFF.
        return 0;
    }
    if (byte(i + 1) < menor || byte(i + 1) > maior) return 0;
    for (std::size_t k = 2; k < n; k++) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return n;
}

std::string_view apara(std::string_view texto) {
    while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
    return texto;
}

// [+-]?[0-9]+ within the signed 32-bit range; the reason it is not, or "".
std::string le_prioridade(std::string_view palavra, int &prioridade) {
    std::size_t i = 0;
    const bool negativa = !palavra.empty() && palavra[0] == '-';
    if (!palavra.empty() && (palavra[0] == '+' || palavra[0] == '-')) i++;
    // Catches an empty word and a sign with no digits after it.
    if (i == palavra.size()) return "priority " + cita(palavra) + " is not a whole number";
    // Leading zeros are allowed, so the digits may be many: the value stops
    // growing once it is past the magnitude of both limits, and the form is
    // still checked to the end.
    constexpr std::int64_t alem = std::int64_t{INT32_MAX} + 1;
    std::int64_t valor = 0;
    for (; i < palavra.size(); i++) {
        if (palavra[i] < '0' || palavra[i] > '9')
            return "priority " + cita(palavra) + " is not a whole number";
        // At most 2147483648 is multiplied here, so valor stays below 2^35. For 99999999999 it
        // stops at 9999999999, after ten digits, already out of range.
        if (valor <= alem) valor = valor * 10 + (palavra[i] - '0');
    }
    // The sign is applied in 64 bits, so -2147483648 is accepted while 2147483648 is refused.
    if (negativa) valor = -valor;
    if (valor < INT32_MIN || valor > INT32_MAX)
        return "priority " + cita(palavra) + " is out of range (-2147483648 to 2147483647)";
    // Reached only by a valid number: a refusal leaves prioridade as it was.
    prioridade = static_cast<int>(valor);
    return "";
}

std::string nome_longo() {
    return "name longer than " + std::to_string(TAMANHO_NOME_FILA - 1) + " bytes";
}

}  // namespace

std::string problema_do_nome(std::string_view nome) {
    if (nome.empty()) return "missing name";
    for (std::size_t i = 0; i < nome.size();) {
        // Ends the scan at the limit, so a control character further on is reported as a long name
        // instead.
        if (i >= TAMANHO_NOME_FILA - 1) return nome_longo();
        const Caractere c = caractere_em(nome, i);
        if (c.controle) return "name holds a control character";
        i += c.bytes;
    }
    // The last character may run past the limit.
    if (nome.size() > TAMANHO_NOME_FILA - 1) return nome_longo();
    return "";
}

Caractere caractere_em(std::string_view texto, std::size_t i) {
    // i must be inside texto, as the byte there is read unchecked.
    const auto byte = static_cast<unsigned char>(texto[i]);
    if (const std::size_t n = utf8_em(texto, i); n > 0) {
        // C2 80 to C2 9F encode the control characters U+0080 to U+009F. With n equal to 2, the
        // byte at i + 1 is known to exist.
        const bool c1 = n == 2 && byte == 0xC2 && static_cast<unsigned char>(texto[i + 1]) <= 0x9F;
        return {n, byte < 32 || byte == 127 || c1};
    }
    // A byte that starts no valid sequence counts as one character, so loops that add bytes to
    // their index always advance. A lone E9 is therefore accepted in a name, while a lone 85 is a
    // control character.
    return {1, byte >= 0x80 && byte <= 0x9F};
}

std::string_view primeira_palavra(std::string_view &texto) {
    std::size_t inicio = 0;
    while (inicio < texto.size() && branco(texto[inicio])) inicio++;
    std::size_t fim = inicio;
    while (fim < texto.size() && !branco(texto[fim])) fim++;
    const std::string_view palavra = texto.substr(inicio, fim - inicio);
    // What is left starts with the blank after the word; when texto holds only blanks, the word is
    // empty and nothing is left.
    texto.remove_prefix(fim);
    return palavra;
}

std::string problema_da_linha(std::string_view linha, bool longa) {
    if (longa) return "line longer than " + std::to_string(maior_linha) + " bytes";
    if (std::memchr(linha.data(), '\0', linha.size()) != nullptr) return "line holds a NUL byte";
    return "";
}

std::string_view palavra_do_comando(std::string_view &texto) {
    const std::string_view palavra = primeira_palavra(texto);
    // The word has already been taken off texto, so after a comment the caller must go by the
    // empty result and not parse what remains.
    if (!palavra.empty() && palavra[0] == '#') return {};
    return palavra;
}

std::string le_argumentos(const Forma &forma, std::string_view resto, Pedido &pedido) {
    // Arguments are written into pedido as they are read, so after a refusal it may hold a new
    // priority beside an old name and forma.
    for (const Argumento argumento : forma.argumentos) {
        if (argumento == Argumento::prioridade) {
            const std::string_view texto = primeira_palavra(resto);
            if (texto.empty()) return "missing priority";
            if (std::string recusa = le_prioridade(texto, pedido.prioridade); !recusa.empty())
                return recusa;
        } else if (argumento == Argumento::nome) {
            // The name is everything left, inner blanks included, so it has to come last in
            // forma.argumentos: a priority after it would find resto empty.
            const std::string_view texto = apara(resto);
            if (std::string problema = problema_do_nome(texto); !problema.empty()) return problema;
            // problema_do_nome has limited the size to TAMANHO_NOME_FILA - 1, so the terminator
            // goes at that index at most.
            std::memcpy(pedido.nome, texto.data(), texto.size());
            pedido.nome[texto.size()] = '\0';
            resto = {};
        }
    }
    if (!apara(resto).empty()) {
        const std::string depois = forma.argumentos[0] == Argumento::nenhum ? "" : " more";
        return cita(forma.palavra) + " takes no" + depois +
               " words after it: " + cita(apara(resto));
    }
    // Set only on success, and as a pointer: forma must outlive pedido, since canonica reads it
    // later.
    pedido.forma = &forma;
    return "";
}

std::string canonica(const Pedido &p) {
    // Needs a pedido that le_argumentos accepted. The line is rebuilt from the values, not the
    // typed text, so a priority typed as +007 is written as 7, and one space separates the fields.
    std::string texto(p.forma->palavra);
    for (const Argumento argumento : p.forma->argumentos) {
        if (argumento == Argumento::prioridade) texto += " " + std::to_string(p.prioridade);
        if (argumento == Argumento::nome) texto += std::string(" ") + p.nome;
    }
    return texto + "\n";
}

std::string uso(const Forma &forma) {
    std::string texto(forma.palavra);
    for (const Argumento argumento : forma.argumentos) {
        if (argumento == Argumento::prioridade) texto += " PRIORIDADE";
        if (argumento == Argumento::nome) texto += " NOME";
    }
    return texto;
}

const char *nome_do_argumento(Argumento argumento) {
    switch (argumento) {
        case Argumento::prioridade:
            return "prioridade";
        case Argumento::nome:
            return "nome";
        case Argumento::nenhum:
            break;
    }
    return "";
}

std::string cita(std::string_view palavra) {
    std::string texto = "'";
    for (std::size_t i = 0; i < palavra.size();) {
        const Caractere c = caractere_em(palavra, i);
        // A byte-order mark shows nothing: a word that starts with one
        // would read as the word without it.
        const bool invisivel = palavra.substr(i, c.bytes) == "\xEF\xBB\xBF";
        for (std::size_t k = i; k < i + c.bytes; k++) {
            // Every byte of the character is escaped, not just the first: C2 85 shows as \xC2\x85.
            // Each escape takes four characters and a terminator, which fills the buffer.
            if (c.controle || invisivel) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X",
                              static_cast<unsigned char>(palavra[k]));
                texto += escape;
            } else {
                // Doubling the backslash keeps typed text apart from an escape: a typed \x41 shows
                // as \\x41.
                if (palavra[k] == '\'' || palavra[k] == '\\') texto += '\\';
                texto += palavra[k];
            }
        }
        i += c.bytes;
    }
    return texto + "'";
}

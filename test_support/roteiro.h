// SPDX-License-Identifier: MIT
// Random console scripts, for the console's fuzzer and tests: mostly
// well-formed lines, with random words, priorities at and around both
// 32-bit limits, long and repeated names, control bytes (C0, DEL and C1),
// quotes, NUL bytes, long lines and every kind of line end. Fonte gives
// bytes with byte() and picks from an array with um_de(). The commands are
// the console's own table's (comandos.h), so that none is left out.
#ifndef TESTES_ROTEIRO_H
#define TESTES_ROTEIRO_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "comandos.h"

namespace roteiro {

// Words that are no command: another case, a near miss, comments.
inline const char *const nao_comandos[] = {"INSERE", "insira", "#", "#insere"};
inline const char *const brancos[] = {" ", "\t", "  ", " \t "};
inline const char *const prioridades[] = {"0",
                                          "1",
                                          "2",
                                          "-1",
                                          "+3",
                                          "007",
                                          "-0",
                                          "5x",
                                          "+",
                                          "-",
                                          "1e3",
                                          "00000000000000000000042",
                                          "99999999999999999999"};
// The magnitudes of both limits and their neighbours.
inline const char *const limites[] = {"2147483646", "2147483647", "2147483648", "2147483649"};
inline const char *const sinais[] = {"", "", "+", "-"};
inline const char *const nomes[] = {"Ana",
                                    "Bia",
                                    "Ana Maria",
                                    "Zé",
                                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxx\xc3\xa9",
                                    "A\tB",
                                    "A\x7f",
                                    "\x01",
                                    "#",
                                    "O'Brien",
                                    "A\\B",
                                    "A\xc2\x85",
                                    "\xc2\x9b[2J",
                                    "A\x9b",
                                    "Jos\xe9",
                                    "\xc5\x9b\xc4\x80",
                                    "\xe9\x80"};
inline const char *const fins[] = {"\n", "\n", "\n", "\r\n", "\r\r\n", "\r"};

template <class Fonte>
std::string prioridade(Fonte &r) {
    if (r.byte() % 2) return r.um_de(prioridades);
    std::string texto = std::string(r.um_de(sinais)) + std::string(r.byte() % 3, '0');
    texto += r.um_de(limites);
    // A digit added past a limit is still out of range, however it is spelled.
    if (r.byte() % 3 == 0) texto += static_cast<char>('0' + r.byte() % 10);
    return texto;
}

// One line of a script, or several when raw bytes hold a line end.
template <class Fonte>
std::string linha(Fonte &r) {
    std::string texto;
    auto branco = [&] {
        if (r.byte() % 8) texto += r.um_de(brancos);
    };
    const std::uint8_t tipo = r.byte() % 12;
    if (tipo < 7) {
        branco();
        const TabelaDeComandos tabela = tabela_de_comandos();
        const std::size_t escolha = r.byte() % (tabela.tamanho + std::size(nao_comandos));
        texto += escolha < tabela.tamanho ? std::string(tabela.inicio[escolha].palavra)
                                          : nao_comandos[escolha - tabela.tamanho];
        // The words a command may take, and now and then more or fewer.
        const int palavras = r.byte() % 4;
        if (palavras >= 1) texto += std::string(r.um_de(brancos)) + prioridade(r);
        if (palavras >= 2) texto += std::string(r.um_de(brancos)) + r.um_de(nomes);
        if (palavras >= 3) texto += std::string(r.um_de(brancos)) + r.um_de(nomes);
        branco();
    } else if (tipo == 7) {
        branco();
        texto += "# comment";
        if (r.byte() % 4 == 0) texto += '\0';
    } else if (tipo == 8) {
        branco();
    } else if (tipo < 11) {
        for (std::size_t n = r.byte() % 24; n > 0; n--) texto += static_cast<char>(r.byte());
    } else {
        texto += "#" + std::string(1020 + r.byte() % 8, 'x');
    }
    return texto + r.um_de(fins);
}

// A line of any command of the table with the words its form asks for,
// each drawn from the lists above, so that commands that take a name
// alone meet names that are waiting.
template <class Fonte>
std::string linha_bem_formada(Fonte &r) {
    const TabelaDeComandos tabela = tabela_de_comandos();
    const Comando &comando = tabela.inicio[r.byte() % tabela.tamanho];
    std::string texto(comando.palavra);
    for (const Argumento argumento : comando.argumentos) {
        if (argumento == Argumento::prioridade)
            texto += std::string(r.um_de(brancos)) + prioridade(r);
        if (argumento == Argumento::nome) texto += std::string(r.um_de(brancos)) + r.um_de(nomes);
    }
    return texto + r.um_de(fins);
}

// A well-formed change, of any command that changes the queue, on few
// names and few priorities, so that names repeat and priorities tie, with
// the limits now and then; insere is drawn three times as often, so that
// the queue fills.
template <class Fonte>
std::string mudanca(Fonte &r) {
    static const char *const poucos_nomes[] = {"Ana", "Bia", "Caio", "Ana Maria"};
    static const char *const poucas_prioridades[] = {"0", "1",           "1",         "2",
                                                     "3", "-2147483648", "2147483647"};
    static const std::vector<const Comando *> mudancas = [] {
        std::vector<const Comando *> lista;
        for (const Comando &c : tabela_de_comandos()) {
            if (c.muda) lista.push_back(&c);
        }
        lista.insert(lista.end(), 2, procura_comando("insere"));
        return lista;
    }();
    const Comando &comando = *mudancas[r.byte() % mudancas.size()];
    std::string texto(comando.palavra);
    for (const Argumento argumento : comando.argumentos) {
        if (argumento == Argumento::prioridade)
            texto += std::string(" ") + r.um_de(poucas_prioridades);
        if (argumento == Argumento::nome) texto += std::string(" ") + r.um_de(poucos_nomes);
    }
    return texto + "\n";
}

}  // namespace roteiro

#endif

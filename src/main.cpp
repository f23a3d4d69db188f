// SPDX-License-Identifier: MIT
// Demonstration: six patients go into a queue, the heap array is listed
// after each change, and the queue is drained in priority order.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "FilaPrioridadeHeap.h"
#include "demonstracao.h"
#include "pausa.h"

// Spelled exactly as the queue's own entry record of the same name.
struct paciente {
    char nome[TAMANHO_NOME_FILA];
    int prio;
};

static void separador() { std::puts("================================="); }

// The transcript is all the program gives: when it could not be written in
// full, it says so on standard error instead of ending as if it had been.
static bool transcricao_escrita() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const int erro = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "fila_demo: cannot write the transcript: %s\n", std::strerror(erro));
    return false;
}

int main() {
    const paciente itens[] = {PACIENTES_DA_DEMONSTRACAO};
    const int quantos = static_cast<int>(std::size(itens));

    FilaPrio *fp = cria_FilaPrio();
    for (int i = 0; i < quantos; i++) {
        std::printf("%d) %d %s\n", i, itens[i].prio, itens[i].nome);
        insere_FilaPrio(fp, itens[i].nome, itens[i].prio);
    }
    separador();
    imprime_FilaPrio(fp);
    separador();

    const paciente teste = PACIENTE_DE_TESTE;
    insere_FilaPrio(fp, teste.nome, teste.prio);
    imprime_FilaPrio(fp);
    separador();

    remove_FilaPrio(fp);
    imprime_FilaPrio(fp);
    separador();

    // The test patient came in and the front went out: as many wait as
    // were inserted first.
    for (int i = 0; i < quantos; i++) {
        char nome[TAMANHO_NOME_FILA] = "";  // stays empty if there is no queue to read from
        consulta_FilaPrio(fp, nome);
        std::printf("%d) %s\n", i, nome);
        remove_FilaPrio(fp);
    }
    libera_FilaPrio(fp);

    if (!transcricao_escrita()) return 1;
    pausa();
    return 0;
}

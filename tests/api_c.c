/* SPDX-License-Identifier: MIT */
/* The queue used from C99: the interface header must compile as C and the
 * operations must link and behave from a C caller. Exits non-zero on the
 * first failed check. */
#include <stdio.h>
#include <string.h>

#include "FilaPrioridadeHeap.h"

/* One queue is carried through a fixed sequence of calls, each result compared with the value the
   earlier calls lead to. The checked conditions make the calls themselves, so dropping or
   reordering a check changes the state that later ones meet. The queue is filled and emptied
   twice, first through the basic operations and then through those that work by name or position,
   and the null handle comes last. */
#define CONFERE(condicao)                                                          \
    do {                                                                           \
        if (!(condicao)) {                                                         \
            fprintf(stderr, "%s:%d: falhou: %s\n", __FILE__, __LINE__, #condicao); \
            return 1;                                                              \
        }                                                                          \
    } while (0)

int main(void) {
    char nome[30] = "";
    int prio = 0;
    FilaPrio *fp = cria_FilaPrio();
    CONFERE(fp != NULL);
    CONFERE(estaVazia_FilaPrio(fp) == 1);
    CONFERE(insere_FilaPrio(fp, "Baixa", -1) == 1);
    CONFERE(insere_FilaPrio(fp, "Alta", 10) == 1);
    CONFERE(insere_FilaPrio(fp, "Media", 3) == 1);
    CONFERE(tamanho_FilaPrio(fp) == 3);
    CONFERE(estaCheia_FilaPrio(fp) == 0);
    CONFERE(consulta_FilaPrio(fp, nome) == 1 && strcmp(nome, "Alta") == 0);
    CONFERE(consultaPrioridade_FilaPrio(fp, &prio) == 1 && prio == 10);
    CONFERE(escreve_FilaPrio(fp, stderr) == 1);
    CONFERE(remove_FilaPrio(fp) == 1);
    CONFERE(consulta_FilaPrio(fp, nome) == 1 && strcmp(nome, "Media") == 0);
    /* Takes out Media, then Baixa; && runs them in that order, so the next removal finds the queue
       empty. */
    CONFERE(remove_FilaPrio(fp) == 1 && remove_FilaPrio(fp) == 1);
    CONFERE(remove_FilaPrio(fp) == 0);
    /* The failed query must leave prio alone: it still holds the 10 read from Alta. */
    CONFERE(consultaPrioridade_FilaPrio(fp, &prio) == 0 && prio == 10);

    /* The waiting-list operations, with the header's sizes. */
    {
        char chamado[TAMANHO_NOME_FILA] = "";
        int posicao;
        CONFERE(CAPACIDADE_FILA == 100 && TAMANHO_NOME_FILA == 30);
        CONFERE(insere_FilaPrio(fp, "Ana", 2) == 1 && insere_FilaPrio(fp, "Bia", 5) == 1);
        CONFERE(insere_FilaPrio(fp, "Caio", 1) == 1);
        CONFERE(consultaPaciente_FilaPrio(fp, "Caio", &prio) == 1 && prio == 1);
        CONFERE(consultaPaciente_FilaPrio(fp, "Davi", NULL) == 0);
        /* Raised from 1 to 9, Caio passes Bia at 5 and Ana at 2, so position 0 must now be his. */
        CONFERE(alteraPrioridade_FilaPrio(fp, "Caio", 9) == 1);
        CONFERE(consultaPosicao_FilaPrio(fp, 0, chamado, &prio) == 1);
        CONFERE(strcmp(chamado, "Caio") == 0 && prio == 9);
        /* The body is empty because the condition does the work: positions 0, 1 and 2 answer 1 and
           position 3 is refused, leaving posicao equal to the size. Null outputs are accepted
           here. */
        for (posicao = 0; consultaPosicao_FilaPrio(fp, posicao, NULL, NULL) == 1; posicao++) {
        }
        CONFERE(posicao == 3);
        CONFERE(escreveEmOrdem_FilaPrio(fp, stderr) == 1);
        /* Bia is not at the front; Caio at 9 and Ana at 2 remain for the two withdrawals below. */
        CONFERE(removePaciente_FilaPrio(fp, "Bia") == 1);
        CONFERE(retira_FilaPrio(fp, chamado, &prio) == 1 && strcmp(chamado, "Caio") == 0);
        CONFERE(retira_FilaPrio(fp, NULL, NULL) == 1 && estaVazia_FilaPrio(fp) == 1);
        CONFERE(retira_FilaPrio(fp, chamado, &prio) == 0);
    }
    imprime_FilaPrio(fp);
    libera_FilaPrio(fp);
    /* A null handle gives -1, which keeps it distinct from an empty queue's 0. */
    CONFERE(tamanho_FilaPrio(NULL) == -1);
    libera_FilaPrio(NULL);
    return 0;
}

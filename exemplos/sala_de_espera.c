/* SPDX-License-Identifier: MIT */
/* A waiting room on the queue: five patients arrive, the next one is
 * called, one patient gets worse, one leaves, and the rest are listed in
 * the order they will be called. Within a level of urgency, whoever came
 * first is called first: the arrival is folded into the priority. */
#include <stdio.h>

#include "FilaPrioridadeHeap.h"

/* Up to a million arrivals a day fit between two levels, and levels 0 to
 * 2000 keep every priority within 32 bits. */
static int prioridade(int nivel, int chegada) { return nivel * 1000000 - chegada; }

int main(void) {
    static const struct {
        const char *nome;
        int nivel;
    } chegadas[] = {{"Ana", 2}, {"Bruno", 1}, {"Carla", 2}, {"Davi", 3}, {"Elisa", 1}};
    char nome[TAMANHO_NOME_FILA];
    int prio, chegada;
    FilaPrio *fp = cria_FilaPrio();
    if (fp == NULL) return 1;

    for (chegada = 0; chegada < 5; chegada++)
        insere_FilaPrio(fp, chegadas[chegada].nome, prioridade(chegadas[chegada].nivel, chegada));

    if (retira_FilaPrio(fp, nome, &prio)) printf("Calling %s\n", nome);

    /* Bruno, who came second, is now at level 3. */
    alteraPrioridade_FilaPrio(fp, "Bruno", prioridade(3, 1));
    /* Carla does not wait any longer. */
    removePaciente_FilaPrio(fp, "Carla");

    printf("Waiting: %d of %d\n", tamanho_FilaPrio(fp), CAPACIDADE_FILA);
    escreveEmOrdem_FilaPrio(fp, stdout);
    libera_FilaPrio(fp);
    return 0;
}

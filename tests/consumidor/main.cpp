// SPDX-License-Identifier: MIT
#include <FilaPrioridadeHeap.h>

#include <cstdio>
#include <cstring>

int main() {
    FilaPrio *fp = cria_FilaPrio();
    insere_FilaPrio(fp, "Leve", 1);
    insere_FilaPrio(fp, "Grave", 9);
    char nome[30] = "";
    int prio = 0;
    // The && chain stops at the first failed check, so prio is compared only once the call that
    // fills it has succeeded; Grave leads because 9 outranks 1.
    const bool certo = consulta_FilaPrio(fp, nome) == 1 && std::strcmp(nome, "Grave") == 0 &&
                       consultaPrioridade_FilaPrio(fp, &prio) == 1 && prio == 9 &&
                       tamanho_FilaPrio(fp) == 2;
    libera_FilaPrio(fp);
    std::puts(certo ? "consumidor: ok" : "consumidor: errado");
    return certo ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// Included first in a changed copy of the module: its operations get names
// of their own, so that it links beside the module in one benchmark.
#define cria_FilaPrio variante_cria_FilaPrio
#define libera_FilaPrio variante_libera_FilaPrio
#define insere_FilaPrio variante_insere_FilaPrio
#define remove_FilaPrio variante_remove_FilaPrio
#define consulta_FilaPrio variante_consulta_FilaPrio
#define consultaPrioridade_FilaPrio variante_consultaPrioridade_FilaPrio
#define tamanho_FilaPrio variante_tamanho_FilaPrio
#define estaCheia_FilaPrio variante_estaCheia_FilaPrio
#define estaVazia_FilaPrio variante_estaVazia_FilaPrio
#define escreve_FilaPrio variante_escreve_FilaPrio
#define imprime_FilaPrio variante_imprime_FilaPrio

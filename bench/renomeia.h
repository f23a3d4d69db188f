// SPDX-License-Identifier: MIT
// Gives the queue's operations other names, FILAPRIO_PREFIXO before each,
// so that a second copy of the module links beside the library. Included
// once, it renames; included again, it takes the names back. Deliberately
// without an include guard. An operation missing here shows at link time,
// as a second definition of the library's own name.
#ifndef FILAPRIO_RENOMEADO
#define FILAPRIO_RENOMEADO
#define FILAPRIO_JUNTA_(a, b) a##b
#define FILAPRIO_JUNTA(a, b) FILAPRIO_JUNTA_(a, b)
#define cria_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, cria_FilaPrio)
#define libera_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, libera_FilaPrio)
#define insere_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, insere_FilaPrio)
#define remove_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, remove_FilaPrio)
#define retira_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, retira_FilaPrio)
#define consulta_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, consulta_FilaPrio)
#define consultaPrioridade_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, consultaPrioridade_FilaPrio)
#define consultaPaciente_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, consultaPaciente_FilaPrio)
#define alteraPrioridade_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, alteraPrioridade_FilaPrio)
#define removePaciente_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, removePaciente_FilaPrio)
#define consultaPosicao_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, consultaPosicao_FilaPrio)
#define tamanho_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, tamanho_FilaPrio)
#define estaCheia_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, estaCheia_FilaPrio)
#define estaVazia_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, estaVazia_FilaPrio)
#define escreve_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, escreve_FilaPrio)
#define escreveEmOrdem_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, escreveEmOrdem_FilaPrio)
#define imprime_FilaPrio FILAPRIO_JUNTA(FILAPRIO_PREFIXO, imprime_FilaPrio)
#else
#undef FILAPRIO_RENOMEADO
#undef FILAPRIO_JUNTA_
#undef FILAPRIO_JUNTA
#undef cria_FilaPrio
#undef libera_FilaPrio
#undef insere_FilaPrio
#undef remove_FilaPrio
#undef retira_FilaPrio
#undef consulta_FilaPrio
#undef consultaPrioridade_FilaPrio
#undef consultaPaciente_FilaPrio
#undef alteraPrioridade_FilaPrio
#undef removePaciente_FilaPrio
#undef consultaPosicao_FilaPrio
#undef tamanho_FilaPrio
#undef estaCheia_FilaPrio
#undef estaVazia_FilaPrio
#undef escreve_FilaPrio
#undef escreveEmOrdem_FilaPrio
#undef imprime_FilaPrio
#endif

/* SPDX-License-Identifier: MIT */
/* Bounded priority queue of patients, kept as a binary max-heap.
 *
 * Each entry is a name of at most 29 characters and a signed 32-bit
 * priority; the entry with the largest priority is the front and leaves
 * first. A queue holds at most 100 entries in one record allocated by
 * cria_FilaPrio; no other operation allocates. Entries of equal priority
 * leave in the order the heap moves give them, which is neither FIFO nor
 * LIFO: see docs/fila.md.
 *
 * Every operation accepts the null handle. Failures are reported by the
 * return value alone; nothing is printed on failure, and a refused call
 * changes nothing and writes no output parameter. The module has no global
 * state: one queue is used from one thread at a time, and distinct queues
 * need no lock. Valid C99 and C++.
 *
 * Where an operation takes a name, it is refused like insere_FilaPrio's
 * (NULL, or no terminator within 30 bytes) and compared byte for byte.
 * Names may repeat: a name designates, among the entries of exactly that
 * name, the one of highest priority, and of those the one at the lowest
 * array position. Finding it costs O(n).
 */
#ifndef FILA_PRIORIDADE_HEAP_H
#define FILA_PRIORIDADE_HEAP_H

#include <stdio.h>

/* A shared build exports these operations and nothing else. */
#if defined(__GNUC__) && !defined(_WIN32)
#define FILAPRIO_API __attribute__((visibility("default")))
#else
#define FILAPRIO_API
#endif

/* Entries a queue holds, and the bytes of a name buffer: a name of at most
 * 29 characters and its terminator. */
#define CAPACIDADE_FILA 100
#define TAMANHO_NOME_FILA 30

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fila_prioridade FilaPrio;

/* A new, empty queue, or NULL when the record cannot be allocated: the
 * queue's one allocation, O(1). The caller owns it and must pass it to
 * libera_FilaPrio. */
FILAPRIO_API FilaPrio *cria_FilaPrio(void);

/* Releases the queue, O(1); NULL does nothing. fp must not be used
 * afterwards. */
FILAPRIO_API void libera_FilaPrio(FilaPrio *fp);

/* Adds a copy of nome with the given priority. O(log n).
 * 1 when added; 0, with the queue unchanged, for a NULL fp or nome, a full
 * queue, or a name longer than 29 characters (at most 30 bytes of nome
 * are read, never past its terminator). */
FILAPRIO_API int insere_FilaPrio(FilaPrio *fp, const char *nome, int prioridade);

/* Removes the front entry without handing it back. O(log n).
 * 1 when removed; 0 for a NULL fp or an empty queue. */
FILAPRIO_API int remove_FilaPrio(FilaPrio *fp);

/* Copies the front entry's name, terminator included, into nome, which
 * must have room for TAMANHO_NOME_FILA (30) bytes. O(1); the queue is unchanged.
 * 1 when copied; 0 for a NULL fp or nome or an empty queue, and then
 * nome is not written. */
FILAPRIO_API int consulta_FilaPrio(const FilaPrio *fp, char *nome);

/* Copies the front entry's priority into *prioridade. O(1); the queue is
 * unchanged. 1 when copied; 0 for a NULL fp or prioridade or an empty
 * queue, and then *prioridade is not written. */
FILAPRIO_API int consultaPrioridade_FilaPrio(const FilaPrio *fp, int *prioridade);

/* Removes the front entry and hands it back: its name, terminator
 * included, into nome (room for TAMANHO_NOME_FILA bytes) and its priority into *prioridade;
 * either may be NULL, and is then not written. O(log n).
 * 1 when removed; 0 for a NULL fp or an empty queue. */
FILAPRIO_API int retira_FilaPrio(FilaPrio *fp, char *nome, int *prioridade);

/* Whether a patient of that name is waiting, with the designated entry's
 * priority into *prioridade (NULL: not written). O(n); the queue is
 * unchanged. 1 when found; 0 for a NULL fp, a refused name or no match. */
FILAPRIO_API int consultaPaciente_FilaPrio(const FilaPrio *fp, const char *nome, int *prioridade);

/* Gives the designated entry a new priority: a higher one rises past every
 * parent of priority <= it, a lower one sinks below strictly larger
 * children, an equal one stays. O(n) to find, O(log n) to move.
 * 1 when found, also when the priority was already that; 0 for a NULL fp,
 * a refused name or no match. */
FILAPRIO_API int alteraPrioridade_FilaPrio(FilaPrio *fp, const char *nome, int prioridade);

/* Removes the designated entry: the last entry takes its place, then rises
 * when its priority is >= its new parent's, else sinks. On the front this
 * is remove_FilaPrio. O(n) to find, O(log n) to move.
 * 1 when removed; 0 for a NULL fp, a refused name or no match. */
FILAPRIO_API int removePaciente_FilaPrio(FilaPrio *fp, const char *nome);

/* Copies the entry at array position posicao (0 is the front; the numbers
 * of escreve_FilaPrio) into nome and *prioridade, either of which may be
 * NULL and is then not written. O(1). 1 for 0 <= posicao < size; 0 for a
 * NULL fp or any other position. */
FILAPRIO_API int consultaPosicao_FilaPrio(const FilaPrio *fp, int posicao, char *nome,
                                          int *prioridade);

/* The number of entries, 0 to 100; -1 for NULL. O(1). */
FILAPRIO_API int tamanho_FilaPrio(const FilaPrio *fp);

/* 1 when the queue holds 100 entries, else 0; -1 for NULL. O(1). */
FILAPRIO_API int estaCheia_FilaPrio(const FilaPrio *fp);

/* 1 when the queue holds no entry, else 0; -1 for NULL. O(1). */
FILAPRIO_API int estaVazia_FilaPrio(const FilaPrio *fp);

/* Writes the heap array to saida in array order (not priority order), one
 * line "i) Prio: p \tNome: name" per entry, where i is the array position,
 * and flushes saida. O(n).
 * 1 when every line was written, none for an empty queue; 0 for a NULL fp
 * or saida, or when saida reports a write error. */
FILAPRIO_API int escreve_FilaPrio(const FilaPrio *fp, FILE *saida);

/* Writes the entries in calling order, the order in which repeated removals
 * take them out, ties included: one line "r) Prio: p \tNome: name" each,
 * where r is the rank, 0 for the front; then flushes saida. The queue is
 * unchanged and nothing is allocated. O(n log n).
 * 1 when every line was written, none for an empty queue; 0 for a NULL fp
 * or saida, or a write error, after which the lines already sent stay sent. */
FILAPRIO_API int escreveEmOrdem_FilaPrio(const FilaPrio *fp, FILE *saida);

/* escreve_FilaPrio to standard output, with the result dropped. O(n).
 * An empty queue or NULL prints nothing. */
FILAPRIO_API void imprime_FilaPrio(const FilaPrio *fp);

#ifdef __cplusplus
}
#endif

#endif /* FILA_PRIORIDADE_HEAP_H */

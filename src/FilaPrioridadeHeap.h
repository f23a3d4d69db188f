/* SPDX-License-Identifier: MIT */
/* Bounded priority queue of patients, kept as a binary max-heap.
 *
 * Each entry is a name of at most 29 characters and a signed 32-bit
 * priority; the entry with the largest priority is the front and leaves
 * first. A queue holds at most 100 entries in one record allocated by
 * cria_FilaPrio; no other operation allocates. Entries of equal priority
 * leave in the order the heap moves give them, which is neither FIFO nor
 * LIFO: see the README.
 *
 * Every operation accepts the null handle. Failures are reported by the
 * return value alone; nothing is printed on failure, and a refused call
 * changes nothing. The module has no global state: one queue is used from
 * one thread at a time, and distinct queues need no lock. Valid C99 and C++.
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

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fila_prioridade FilaPrio;

/* A new, empty queue, or NULL when the record cannot be allocated.
 * The caller owns it and must pass it to libera_FilaPrio. */
FILAPRIO_API FilaPrio *cria_FilaPrio(void);

/* Releases the queue; NULL does nothing. fp must not be used afterwards. */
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
 * must have room for 30 characters. O(1); the queue is unchanged.
 * 1 when copied; 0 for a NULL fp or nome or an empty queue, and then
 * nome is not written. */
FILAPRIO_API int consulta_FilaPrio(const FilaPrio *fp, char *nome);

/* Copies the front entry's priority into *prioridade. O(1); the queue is
 * unchanged. 1 when copied; 0 for a NULL fp or prioridade or an empty
 * queue, and then *prioridade is not written. */
FILAPRIO_API int consultaPrioridade_FilaPrio(const FilaPrio *fp, int *prioridade);

/* The number of entries, 0 to 100; -1 for NULL. O(1). */
FILAPRIO_API int tamanho_FilaPrio(const FilaPrio *fp);

/* 1 when the queue holds 100 entries, else 0; -1 for NULL. O(1). */
FILAPRIO_API int estaCheia_FilaPrio(const FilaPrio *fp);

/* 1 when the queue holds no entry, else 0; -1 for NULL. O(1). */
FILAPRIO_API int estaVazia_FilaPrio(const FilaPrio *fp);

/* Writes the heap array to saida in array order (not priority order), one
 * line "i) Prio: p \tNome: name" per entry, and flushes saida. O(n).
 * 1 when every line was written, none for an empty queue; 0 for a NULL fp
 * or saida, or when saida reports a write error. */
FILAPRIO_API int escreve_FilaPrio(const FilaPrio *fp, FILE *saida);

/* escreve_FilaPrio to standard output, with the result dropped. O(n).
 * An empty queue or NULL prints nothing. */
FILAPRIO_API void imprime_FilaPrio(const FilaPrio *fp);

#ifdef __cplusplus
}
#endif

#endif /* FILA_PRIORIDADE_HEAP_H */

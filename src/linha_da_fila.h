// SPDX-License-Identifier: MIT
// How the queue's listings write an entry, after its number and ") ", for
// the module and for the programs that print an entry as they do.
#ifndef FILAPRIO_LINHA_DA_FILA_H
#define FILAPRIO_LINHA_DA_FILA_H

// A printf format: the priority, then the name. "Prio: 5 \tNome: Ana\n".
#define FILAPRIO_LINHA_DA_ENTRADA "Prio: %d \tNome: %s\n"

#endif

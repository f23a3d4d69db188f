// SPDX-License-Identifier: MIT
#ifndef PAUSA_H
#define PAUSA_H

// Flushes standard output, then waits for one key press, as the Windows
// console's "pause" does. On Windows it runs "pause" itself. Elsewhere, on
// a terminal, it prompts and takes one key without Enter or echo, leaving
// the terminal mode as it found it, also when a signal ends the program;
// when standard input is not a terminal it reads at most one byte and
// returns at once at end of input.
void pausa();

#endif

// SPDX-License-Identifier: MIT
// The console's streams on this system: its input read a block at a time,
// and whether a stream is the journal's file. One file per system defines
// them: entrada_posix.cpp and entrada_windows.cpp.
#ifndef ENTRADA_H
#define ENTRADA_H

#include <cstddef>
#include <cstdio>

// The descriptor under an open stream, or -1 when it has none (a stream in
// memory).
int descritor_de(std::FILE *arquivo);

// Reads up to n bytes of the open stream descritor, as the console's input;
// lidos is 0 at its end. 0, or the errno value.
int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos);

// Whether the file named caminho is the one the stream fluxo reads or
// writes.
bool mesmo_arquivo(const char *caminho, std::FILE *fluxo);

#endif

// SPDX-License-Identifier: MIT
// Built only to fail: a caller of the queue must not reach the headers of
// the programs built on it through the queue's include folder.
#include CABECALHO

int main() { return 0; }

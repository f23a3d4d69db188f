// SPDX-License-Identifier: MIT
// The calling screen: a base's latest calls and its calling order, read and
// never written, drawn again as soon as a desk changes it.
#ifndef PAINEL_H
#define PAINEL_H

#include <csignal>
#include <cstdio>
#include <string>

#include "base.h"

// The screen looks for a change this often, so that one shows within a
// second; a look is one read of the base's version, which no desk waits on.
constexpr int intervalo_do_painel_ms = 100;

// Shows the base, named nome in messages, on saida until parar is set or
// saida cannot be written: on a terminal, full screen, drawn again on each
// change and each second (how long ago each call was); else one line per
// call, "NUMBER\tTIME\tDESK\tPRIORITY\tNAME", the time in UTC as
// 2027-01-03T09:15:00Z, from the latest ten on. Returns the exit status: 0
// when ended by parar, 1 when saida could not be written.
int roda_painel(Base &base, const std::string &nome, std::FILE *saida, std::FILE *erros,
                bool terminal, const volatile std::sig_atomic_t &parar);

#endif

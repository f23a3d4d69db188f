// SPDX-License-Identifier: MIT
// The demonstration's patients, for fila_demo and for the page's scenario
// (web/fila_web.cpp hands them to the page's script): each one the
// initializer of a record whose fields are a name and a priority, in that
// order, as the driver's paciente is.
#ifndef DEMONSTRACAO_H
#define DEMONSTRACAO_H

// The six of the sample array, in the order they are inserted.
// clang-format off
#define PACIENTES_DA_DEMONSTRACAO \
    {"Tuvek", 1}, {"Rasomi", 2}, {"Dolvet", 5}, {"Oprun", 8}, {"Welmur", 6}, {"Yaz", 4}

// The one inserted after the first listing, ahead of all six.
#define PACIENTE_DE_TESTE {"Teste", 9}
// clang-format on

#endif

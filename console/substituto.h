// SPDX-License-Identifier: MIT
// The names of a rewrite's new files beside the journal, as every
// system's storage gives them and finds them again.
#ifndef SUBSTITUTO_H
#define SUBSTITUTO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A rewrite's new file is named this, then six characters of its own: a
// short name, whatever the journal's length, that still tells this
// journal's new files from those of another journal in the same folder.
// nome is the journal's own name, without its folder.
inline std::string prefixo_do_substituto(std::string_view nome) {
    // FNV-1a, 64 bits: spread enough that two names in one folder do not meet.
    std::uint64_t marca = 14695981039346656037ull;
    for (const char c : nome) {
        marca ^= static_cast<unsigned char>(c);
        marca *= 1099511628211ull;
    }
    char texto[32];
    std::snprintf(texto, sizeof texto, "fila_triagem.%016llx.",
                  static_cast<unsigned long long>(marca));
    return texto;
}
// The characters after the prefix.
constexpr std::size_t proprios_do_substituto = 6;

// What is added to the name of a file found under a new file's name that
// may hold changes the journal does not, so that it is kept, and says so.
constexpr std::string_view marca_de_guardada = ".not-in-journal";

// Whether the file named arquivo, in the journal's folder, is one of the
// journal's new files, given prefixo_do_substituto of the journal's name.
template <class Texto>
bool e_substituto(std::basic_string_view<Texto> arquivo, std::basic_string_view<Texto> prefixo) {
    return arquivo.size() == prefixo.size() + proprios_do_substituto &&
           arquivo.compare(0, prefixo.size(), prefixo) == 0;
}

#endif

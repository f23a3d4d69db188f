// SPDX-License-Identifier: MIT
// Holds a file open, as another Windows program may: reading and writing
// shared, removing and renaming not. Says "pronto" once it has the file,
// and lets it go when its standard input ends.
#include <windows.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    const HANDLE arquivo = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (arquivo == INVALID_HANDLE_VALUE) return 1;
    std::puts("pronto");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(arquivo);
    return 0;
}

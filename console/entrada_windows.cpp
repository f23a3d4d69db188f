// SPDX-License-Identifier: MIT
// The console's streams on Windows.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "entrada.h"

int descritor_de(std::FILE *arquivo) { return _fileno(arquivo); }

int le_descritor(int descritor, char *destino, std::size_t n, std::size_t &lidos) {
    // _read takes an unsigned count and returns an int, so one call asks for 2^30 bytes at most; a
    // shorter read is within what lidos reports.
    const int r = _read(descritor, destino, static_cast<unsigned>(n > 1 << 30 ? 1 << 30 : n));
    if (r < 0) return errno;
    lidos = static_cast<std::size_t>(r);
    return 0;
}

bool mesmo_arquivo(const char *caminho, std::FILE *fluxo) {
    // Asks only for attributes and shares everything, so a file already open elsewhere can still
    // be compared; OPEN_EXISTING creates nothing.
    const HANDLE nomeado = CreateFileA(caminho, FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nomeado == INVALID_HANDLE_VALUE) return false;
    const auto aberto = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fluxo)));
    BY_HANDLE_FILE_INFORMATION a, b;
    // The order matters: a and b are compared only once both calls have filled them.
    const bool mesmo = aberto != INVALID_HANDLE_VALUE && GetFileInformationByHandle(nomeado, &a) &&
                       GetFileInformationByHandle(aberto, &b) &&
                       a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                       a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    // Only nomeado is closed, because aberto still belongs to fluxo.
    CloseHandle(nomeado);
    return mesmo;
}

// SPDX-License-Identifier: MIT
#include "pausa.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32

void pausa() {
    std::fflush(stdout);
    std::system("pause");
}

#else

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace {

constexpr int sinais[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The mode to put back. Global only because a signal handler must reach it.
termios modo_original;

void restaura_e_repete(int sinal) {
    // Both calls are async-signal-safe. SA_RESETHAND has put the default
    // action back, so the re-raised signal ends the program as it would have.
    tcsetattr(STDIN_FILENO, TCSANOW, &modo_original);
    raise(sinal);
}

void le_um_byte() {
    char tecla;
    while (read(STDIN_FILENO, &tecla, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

void pausa() {
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modo_original) != 0) {
        le_um_byte();
        return;
    }

    struct sigaction acao = {};
    acao.sa_handler = restaura_e_repete;
    acao.sa_flags = SA_RESETHAND;
    sigemptyset(&acao.sa_mask);
    struct sigaction anteriores[std::size(sinais)];
    for (std::size_t i = 0; i < std::size(sinais); i++) sigaction(sinais[i], &acao, &anteriores[i]);

    // One key, no Enter, no echo. Ctrl-C still interrupts; Ctrl-Z is just a
    // key, so the program is never stopped with the terminal left raw.
    termios modo = modo_original;
    modo.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modo.c_cc[VMIN] = 1;
    modo.c_cc[VTIME] = 0;
    modo.c_cc[VSUSP] = _POSIX_VDISABLE;

    std::fputs("Press any key to continue . . . ", stdout);
    std::fflush(stdout);
    tcsetattr(STDIN_FILENO, TCSANOW, &modo);
    le_um_byte();
    tcsetattr(STDIN_FILENO, TCSANOW, &modo_original);

    for (std::size_t i = 0; i < std::size(sinais); i++)
        sigaction(sinais[i], &anteriores[i], nullptr);
    std::fputs("\n", stdout);
}

#endif

// SPDX-License-Identifier: MIT
#include "painel.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "insercoes.h"

namespace {

// The calls a screen shows, and those a pipe starts with.
constexpr std::size_t chamadas_no_painel = 10;
// Calls read at one look, for a pipe: more wait for the next look.
constexpr std::size_t chamadas_por_vez = 1000;

// Divisions round down, so 119 seconds give "1 min ago". A negative age, from a call stamped ahead
// of this clock, falls in the first case.
std::string ha_quanto(std::int64_t segundos) {
    if (segundos < 10) return "just now";
    if (segundos < 60) return std::to_string(segundos) + " s ago";
    if (segundos < 3600) return std::to_string(segundos / 60) + " min ago";
    return std::to_string(segundos / 3600) + " h ago";
}

std::string em_utc(std::int64_t segundos) {
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm utc{};
    char texto[32] = "?";
    // A time that gmtime_r cannot convert leaves the "?" in place.
    if (gmtime_r(&t, &utc) != nullptr)
        std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return texto;
}

int linhas_do_terminal(std::FILE *saida) {
    winsize tamanho{};
    // The size is asked for at each drawing, so a resized window is followed. A terminal that
    // reports no rows is taken to have 24.
    if (ioctl(fileno(saida), TIOCGWINSZ, &tamanho) == 0 && tamanho.ws_row > 0)
        return tamanho.ws_row;
    return 24;
}

// The whole screen, each line cleared to its end, what is below cleared too.
std::string tela(const std::string &nome, const std::vector<Chamada> &chamadas, const FilaPrio *fp,
                 const std::string &problema, int linhas) {
    // The clock is read once, so the ages of all the calls are measured from the same moment.
    const std::int64_t agora = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::string> texto;
    texto.push_back("fila_triagem: calling screen of " + nome);
    if (!problema.empty()) texto.push_back("cannot read the base: " + problema);
    texto.push_back("");
    texto.push_back("Latest calls");
    if (chamadas.empty()) texto.push_back("  (none yet)");
    char linha[160];
    // The calls come oldest first, so they are walked backwards to put the latest on top.
    for (auto c = chamadas.rbegin(); c != chamadas.rend(); ++c) {
        std::snprintf(linha, sizeof linha, "  %-29s  %-29s  %s", c->paciente.nome.c_str(),
                      c->mesa.c_str(), ha_quanto(agora - c->quando).c_str());
        texto.push_back(linha);
    }
    const std::vector<Paciente> arranjo = arranjo_de(fp);
    texto.push_back("");
    texto.push_back("Calling order (" + std::to_string(arranjo.size()) + " waiting)");
    // The order: the array's entries sorted as retira would take them.
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> copia(cria_FilaPrio(), &libera_FilaPrio);
    // Taking patients out empties a queue, so it is done on a copy and fp stays as it is. refaz
    // gives the copy the very same array, so patients of equal priority leave it in the order they
    // would leave fp. If the copy fails, only the heading with its count is shown.
    if (copia != nullptr && refaz(copia.get(), arranjo)) {
        char nome_paciente[TAMANHO_NOME_FILA];
        int prioridade;
        for (int k = 1; retira_FilaPrio(copia.get(), nome_paciente, &prioridade) == 1; k++) {
            std::snprintf(linha, sizeof linha, "  %3d. %-29s  %d", k, nome_paciente, prioridade);
            texto.push_back(linha);
        }
    }
    // The cursor goes home and the old text is overwritten, without blanking the screen first,
    // which would flicker.
    std::string tudo = "\x1b[H";
    // What does not fit is cut from the bottom: on 24 rows, ten calls and no problem take 15 with
    // the headings, leaving room for 9 patients. The line break comes before each row but the
    // first, since one after the last row would scroll the screen.
    for (int i = 0; i < static_cast<int>(texto.size()) && i < linhas; i++) {
        if (i > 0) tudo += "\r\n";
        tudo += texto[static_cast<std::size_t>(i)] + "\x1b[K";
    }
    return tudo + "\x1b[J";
}

bool escreve(std::FILE *saida, const std::string &texto) {
    // The flush sends the text out now, and also brings out a write error that buffering would
    // hide.
    return std::fputs(texto.c_str(), saida) != EOF && std::fflush(saida) == 0;
}

}  // namespace

int roda_painel(Base &base, const std::string &nome, std::FILE *saida, std::FILE *erros,
                bool terminal, const volatile std::sig_atomic_t &parar) {
    std::unique_ptr<FilaPrio, decltype(&libera_FilaPrio)> fila(cria_FilaPrio(), &libera_FilaPrio);
    if (fila == nullptr) {
        std::fprintf(erros, "fila_triagem: cannot create the queue\n");
        return 1;
    }
    // The alternate screen, the cursor hidden, both given back at the end.
    if (terminal && !escreve(saida, "\x1b[?1049h\x1b[?25l")) return 1;
    std::int64_t ultima = -1;  // the last call written to a pipe; -1 before the first look
    std::vector<Chamada> chamadas;
    std::string dito;  // the problem last said, said once
    // Already due, so the first pass draws at once.
    auto proxima_tela = std::chrono::steady_clock::now();
    bool escrito = true;
    bool mais = false;  // a pipe has more calls to read than one look takes
    while (!parar && escrito) {
        bool recarregou = false;
        std::string problema = base.atualiza(fila.get(), false, recarregou);
        // mais sends a pipe back for the rest of a backlog even when the base has not changed
        // since the last look.
        if (problema.empty() && (recarregou || ultima < 0 || mais)) {
            std::vector<Chamada> novas;
            problema = terminal || ultima < 0 ? base.chamadas(chamadas_no_painel, -1, novas)
                                              : base.chamadas(chamadas_por_vez, ultima, novas);
            if (problema.empty()) {
                if (!terminal) {
                    std::string texto;
                    for (const Chamada &c : novas)
                        texto += std::to_string(c.numero) + "\t" + em_utc(c.quando) + "\t" +
                                 c.mesa + "\t" + std::to_string(c.paciente.prioridade) + "\t" +
                                 c.paciente.nome + "\n";
                    escrito = escreve(saida, texto);
                    if (!novas.empty()) ultima = novas.back().numero;
                    // A first look that finds no calls still moves ultima off -1, so that later
                    // looks ask for what follows it and not for the latest ten again.
                    if (ultima < 0) ultima = 0;
                } else {
                    chamadas = std::move(novas);
                }
            }
            // A full look may have left calls behind. With 2500 new ones, three looks take 1000,
            // 1000 and 500, and mais is true after the first two.
            mais = !terminal && novas.size() == chamadas_por_vez;
        }
        // dito goes back to empty once a look succeeds, so the same problem is said again if it
        // returns later. On a terminal, tela shows it instead.
        if (!problema.empty() && problema != dito && !terminal)
            std::fprintf(erros, "fila_triagem: cannot read the base %s: %s\n", nome.c_str(),
                         problema.c_str());
        // This compares with the previous look's problem, so it must come before dito is updated.
        // A problem that goes away counts as a change too, and its line leaves the screen.
        const bool mudou = recarregou || problema != dito;
        dito = problema;
        const auto agora = std::chrono::steady_clock::now();
        if (terminal && (mudou || agora >= proxima_tela)) {
            escrito = escreve(
                saida, tela(nome, chamadas, fila.get(), problema, linhas_do_terminal(saida)));
            proxima_tela = agora + std::chrono::seconds(1);
        }
        if (escrito) std::this_thread::sleep_for(std::chrono::milliseconds(intervalo_do_painel_ms));
    }
    // escreve stands first so that the terminal is given back even when an earlier write failed.
    // That failure still decides the exit status.
    if (terminal) escrito = escreve(saida, "\x1b[?25h\x1b[?1049l") && escrito;
    if (!escrito) {
        std::fprintf(erros, "fila_triagem: cannot write the screen\n");
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Times the queue beside std::priority_queue, beside the module's own source
// compiled inline (embutida.h), and beside two heaps written inline here that
// leave the very same arrays, on a matrix of workloads, and prints per
// workload the median time per step of each and the ratios of each round.
//
// A shared machine drifts from one moment to the next, so the contenders
// are never timed apart: every round runs each workload on all of them one
// after the other, in an order that turns from round to round, and a ratio
// is taken within one round. Many short rounds, then the median and range.
//
//   fila_bench [--rodadas N] [--passos N]
//
// Output, tab-separated: a "#" line naming the compiler, a header, then one
// line per workload.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "embutida.h"

#ifdef FILAPRIO_VARIANTE
// A changed copy of the module, built with its operations renamed
// (renomeia.h with the prefix variante_), to be timed beside the module.
extern "C" {
FilaPrio *variante_cria_FilaPrio(void);
void variante_libera_FilaPrio(FilaPrio *fp);
int variante_insere_FilaPrio(FilaPrio *fp, const char *nome, int prioridade);
int variante_retira_FilaPrio(FilaPrio *fp, char *nome, int *prioridade);
int variante_consultaPrioridade_FilaPrio(const FilaPrio *fp, int *prioridade);
int variante_alteraPrioridade_FilaPrio(FilaPrio *fp, const char *nome, int prioridade);
int variante_removePaciente_FilaPrio(FilaPrio *fp, const char *nome);
int variante_consultaPosicao_FilaPrio(const FilaPrio *fp, int posicao, char *nome, int *prioridade);
}
#endif

namespace {

constexpr int capacidade = CAPACIDADE_FILA;
constexpr std::size_t quantos = 1024;  // precomputed names, cycled through

// One step's reading of the front, the same for every contender: its name
// and priority are copied out, then it is removed.
struct Frente {
    char nome[TAMANHO_NOME_FILA];
    int prio;
};

// The module's operations, bound at compile time so that calls stay direct.
struct Operacoes {
    FilaPrio *(*cria)();
    void (*libera)(FilaPrio *);
    int (*insere)(FilaPrio *, const char *, int);
    int (*retira)(FilaPrio *, char *, int *);
    int (*consulta_prioridade)(const FilaPrio *, int *);
    int (*altera)(FilaPrio *, const char *, int);
    int (*remove_paciente)(FilaPrio *, const char *);
    int (*posicao)(const FilaPrio *, int, char *, int *);
};

constexpr Operacoes modulo{cria_FilaPrio,
                           libera_FilaPrio,
                           insere_FilaPrio,
                           retira_FilaPrio,
                           consultaPrioridade_FilaPrio,
                           alteraPrioridade_FilaPrio,
                           removePaciente_FilaPrio,
                           consultaPosicao_FilaPrio};
constexpr Operacoes embutida{embutida_cria_FilaPrio,
                             embutida_libera_FilaPrio,
                             embutida_insere_FilaPrio,
                             embutida_retira_FilaPrio,
                             embutida_consultaPrioridade_FilaPrio,
                             embutida_alteraPrioridade_FilaPrio,
                             embutida_removePaciente_FilaPrio,
                             embutida_consultaPosicao_FilaPrio};
#ifdef FILAPRIO_VARIANTE
constexpr Operacoes variante{variante_cria_FilaPrio,
                             variante_libera_FilaPrio,
                             variante_insere_FilaPrio,
                             variante_retira_FilaPrio,
                             variante_consultaPrioridade_FilaPrio,
                             variante_alteraPrioridade_FilaPrio,
                             variante_removePaciente_FilaPrio,
                             variante_consultaPosicao_FilaPrio};
#endif

// A queue made by cria_FilaPrio, of the library or of a copy of its code;
// the record is allocated as the library allocates it, in both.
template <const Operacoes &op>
class ComModulo {
public:
    static constexpr bool por_nome = true;
    static constexpr bool mesmos_empates = true;

    ComModulo() : fp_(op.cria()) {
        if (fp_ == nullptr) std::abort();
    }
    ~ComModulo() { op.libera(fp_); }
    ComModulo(const ComModulo &) = delete;
    ComModulo &operator=(const ComModulo &) = delete;

    void insere(const char *nome, int prio) { op.insere(fp_, nome, prio); }
    bool retira(Frente &f, bool com_prioridade) {
        return op.retira(fp_, f.nome, com_prioridade ? &f.prio : nullptr) == 1;
    }
    int prioridade_da_frente() const {
        int prio = 0;
        op.consulta_prioridade(fp_, &prio);
        return prio;
    }
    void altera(const char *nome, int prio) { op.altera(fp_, nome, prio); }
    void remove_paciente(const char *nome) { op.remove_paciente(fp_, nome); }
    // Every entry in use, in array order.
    template <class Visita>
    void percorre(Visita visita) const {
        Frente e;
        for (int i = 0; op.posicao(fp_, i, e.nome, &e.prio) == 1; i++) visita(e);
    }

private:
    FilaPrio *fp_;
};

// The same record in a vector reserved up front; names are copied
// as the queue copies them, through their terminators.
class ComPadrao {
public:
    static constexpr bool por_nome = false;  // it has no operation by name
    // Its insertion stops below an equal parent, so ties leave in another order.
    static constexpr bool mesmos_empates = false;

    ComPadrao() : fila_(PorPrioridade(), reservado()) {}

    void insere(const char *nome, int prio) {
        Frente r;
        std::memcpy(r.nome, nome, std::strlen(nome) + 1);
        r.prio = prio;
        fila_.push(r);
    }
    bool retira(Frente &f, bool com_prioridade) {
        if (fila_.empty()) return false;
        const Frente &topo = fila_.top();
        std::memcpy(f.nome, topo.nome, std::strlen(topo.nome) + 1);
        if (com_prioridade) f.prio = topo.prio;
        fila_.pop();
        return true;
    }

private:
    struct PorPrioridade {
        bool operator()(const Frente &a, const Frente &b) const { return a.prio < b.prio; }
    };
    static std::vector<Frente> reservado() {
        std::vector<Frente> dados;
        dados.reserve(capacidade + 1);
        return dados;
    }
    std::priority_queue<Frente, std::vector<Frente>, PorPrioridade> fila_;
};

// Two heaps written inline here, for the best a heap that leaves the queue's
// arrays can do. They hold a record laid out as the queue's, copy a name in
// and out as the queue does (its own copy, from embutida.h, and strcpy), and
// insert as it does, moving a hole up past every parent of priority <= the
// new one; so they differ from the inline module in the removal alone. Each
// leaves exactly the queue's arrays and ties: an entry sinks only below a
// strictly larger child, the left one when both children are equal.
template <class Descida>
class HeapEmbutido {
public:
    static constexpr bool por_nome = false;
    static constexpr bool mesmos_empates = true;

    HeapEmbutido() : r_(std::make_unique<Registro>()) { r_->qtd = 0; }

    void insere(const char *nome, int prio) {
        if (r_->qtd == capacidade) return;
        const char *fim = static_cast<const char *>(std::memchr(nome, '\0', sizeof(Frente::nome)));
        if (fim == nullptr) return;
        Frente *d = r_->dados;
        int k = r_->qtd;
        while (k > 0 && d[(k - 1) / 2].prio <= prio) {
            d[k] = d[(k - 1) / 2];
            k = (k - 1) / 2;
        }
        copiaCurta(d[k].nome, nome, static_cast<std::size_t>(fim - nome + 1));
        d[k].prio = prio;
        r_->qtd++;
    }
    bool retira(Frente &f, bool com_prioridade) {
        if (r_->qtd == 0) return false;
        std::strcpy(f.nome, r_->dados[0].nome);
        if (com_prioridade) f.prio = r_->dados[0].prio;
        const int n = --r_->qtd;
        if (n > 0) Descida::desce(r_->dados, n, r_->dados[n]);
        return true;
    }
    template <class Visita>
    void percorre(Visita visita) const {
        for (int i = 0; i < r_->qtd; i++) visita(r_->dados[i]);
    }

private:
    struct Registro {
        int qtd;
        Frente dados[capacidade];
    };
    std::unique_ptr<Registro> r_;
};

// The textbook removal: the hole at the root goes down while the larger
// child is strictly above the entry that fills it, and the larger child is
// chosen with a branch. d[n] is that entry, outside d[0, n).
struct DescidaClassica {
    static void desce(Frente *d, int n, const Frente &ultima) {
        int pai = 0, filho = 1;
        while (filho < n) {
            if (filho + 1 < n && d[filho + 1].prio > d[filho].prio) filho++;
            if (ultima.prio >= d[filho].prio) break;
            d[pai] = d[filho];
            pai = filho;
            filho = 2 * pai + 1;
        }
        d[pai] = ultima;
    }
};

// The bottom-up removal, as std::priority_queue's: the hole goes down to a
// leaf along the larger children without looking at the entry that fills
// it, then that entry climbs back past every parent of priority <= its own,
// which stops it where the textbook walk would have. The child is taken as
// 0 or 1, since here nothing else waits on the comparison.
struct DescidaDeBaixoParaCima {
    static void desce(Frente *d, int n, const Frente &ultima) {
        int pai = 0, filho = 1;
        while (filho < n) {
            if (filho + 1 < n) filho += d[filho + 1].prio > d[filho].prio;
            d[pai] = d[filho];
            pai = filho;
            filho = 2 * pai + 1;
        }
        while (pai > 0 && d[(pai - 1) / 2].prio <= ultima.prio) {
            d[pai] = d[(pai - 1) / 2];
            pai = (pai - 1) / 2;
        }
        d[pai] = ultima;
    }
};

enum class Forma {
    retencao,     // steady state: each new priority is the removed one minus a random amount,
                  // uniform on [0, 2^16]
    exponencial,  // the same, the amount exponential with the same mean, 2^15
    bimodal,      // the same, the amount mostly small, now and then a jump far back
    triangular,   // the same, the amount the sum of two uniform halves: mean 2^15, no tail
    niveis,       // steady state: four priority levels
    iguais,       // steady state: every priority equal
    crescentes,   // steady state: every new priority above all held ones
    aleatorias,   // steady state: every priority uniform on [-10^9, 10^9], so that the queue
                  // soon holds the smallest seen and nearly every new one climbs to the root
    encher,       // an empty queue filled to capacity, per insertion
    esvaziar,     // a full queue drained, per removal handing back the front
    altera,       // by name: a held patient's priority changed as the hold model draws it
    retira_nome,  // by name: a held patient taken out, then put back as the hold model draws it
};

struct Carga {
    const char *nome;
    Forma forma;
};

constexpr Carga cargas[] = {{"hold model", Forma::retencao},
                            {"hold model, exponential", Forma::exponencial},
                            {"hold model, bimodal", Forma::bimodal},
                            {"hold model, triangular", Forma::triangular},
                            {"4 priority levels", Forma::niveis},
                            {"all priorities equal", Forma::iguais},
                            {"ever-rising priorities", Forma::crescentes},
                            {"uniformly random priorities", Forma::aleatorias},
                            {"filling an empty queue", Forma::encher},
                            {"draining a full queue", Forma::esvaziar},
                            {"alteraPrioridade_FilaPrio", Forma::altera},
                            {"removePaciente_FilaPrio, then an insertion", Forma::retira_nome}};

// Each new priority is drawn from the one that left.
bool retencao(Forma forma) {
    return forma == Forma::retencao || forma == Forma::exponencial || forma == Forma::bimodal ||
           forma == Forma::triangular;
}

bool por_nome(const Carga &carga) {
    return carga.forma == Forma::altera || carga.forma == Forma::retira_nome;
}

struct Nomes {
    int minimo, maximo;  // lengths drawn from [minimo, maximo]
};

// Of one length, then of every length a name may have.
constexpr Nomes nomes[] = {{12, 12}, {0, TAMANHO_NOME_FILA - 1}};

// "12", or "0-29" for a range.
std::string rotulo(const Nomes &n) {
    std::string texto = std::to_string(n.minimo);
    if (n.maximo != n.minimo) texto += "-" + std::to_string(n.maximo);
    return texto;
}

// Everything a workload needs, drawn once so that every contender gets the
// very same patients in the very same order.
struct Dados {
    // quantos names, one name buffer apart: small enough to stay in cache
    std::vector<char> nomes;
    const char *nome(std::size_t i) const { return &nomes[i % quantos * TAMANHO_NOME_FILA]; }
    std::vector<int> iniciais;  // capacidade priorities to start from
    std::vector<int>
        tabela;  // per step: the new priority, or for the hold model the amount taken off
    std::vector<int> alvos;  // per step, for the workloads by name: which held name
};

Dados prepara(const Carga &carga, const Nomes &n, std::size_t passos, unsigned semente) {
    std::mt19937 gerador(semente);
    Dados d;
    std::uniform_int_distribution<int> comprimento(n.minimo, n.maximo);
    std::uniform_int_distribution<int> letra('a', 'z');
    d.nomes.assign(quantos * TAMANHO_NOME_FILA, '\0');
    for (std::size_t i = 0; i < quantos; i++) {
        const int n = comprimento(gerador);
        for (int k = 0; k < n; k++)
            d.nomes[i * TAMANHO_NOME_FILA + k] = static_cast<char>(letra(gerador));
    }
    std::uniform_int_distribution<int> qualquer(-1000000000, 1000000000);
    std::uniform_int_distribution<int> quatro(0, 3);
    std::uniform_int_distribution<int> desconto(0, 1 << 16);
    std::exponential_distribution<double> exponencial(1.0 / (1 << 15));
    std::uniform_int_distribution<int> metade(0, 1 << 15);
    std::bernoulli_distribution salto(0.05);
    std::uniform_int_distribution<int> perto(0, 1 << 12), longe(0, 1 << 20);
    // The amount a hold-model step takes off, as each workload draws it.
    auto incremento = [&]() -> int {
        switch (carga.forma) {
            case Forma::exponencial:
                return static_cast<int>(std::min(exponencial(gerador), double{1 << 24}));
            case Forma::bimodal:
                return salto(gerador) ? longe(gerador) : perto(gerador);
            case Forma::triangular:
                return metade(gerador) + metade(gerador);
            default:
                return desconto(gerador);
        }
    };
    // A priority to start from (inicial, k below capacidade) or for step k.
    // For the hold model a step's value is the amount taken off the removed
    // priority.
    auto sorteia = [&](std::size_t k, bool inicial) -> int {
        switch (carga.forma) {
            case Forma::retencao:
            case Forma::exponencial:
            case Forma::bimodal:
            case Forma::triangular:
            case Forma::altera:
            case Forma::retira_nome:
                return inicial ? -incremento() : incremento();
            case Forma::niveis:
                return quatro(gerador);
            case Forma::iguais:
                return 7;
            case Forma::crescentes:
                return static_cast<int>(inicial ? k : capacidade + k);
            default:
                return qualquer(gerador);
        }
    };
    for (std::size_t i = 0; i < capacidade; i++) d.iniciais.push_back(sorteia(i, true));
    for (std::size_t s = 0; s < passos; s++) d.tabela.push_back(sorteia(s, false));
    // The first capacidade names are the ones held; names of 12 random
    // letters, so distinct.
    std::uniform_int_distribution<int> alvo(0, capacidade - 1);
    if (por_nome(carga)) {
        for (std::size_t s = 0; s < passos; s++) d.alvos.push_back(alvo(gerador));
    }
    return d;
}

using Relogio = std::chrono::steady_clock;

double ns_desde(Relogio::time_point inicio) {
    return std::chrono::duration<double, std::nano>(Relogio::now() - inicio).count();
}

// The result of one timed run: nanoseconds per step; the sum of every
// priority that left, when they were read, which must be the same for every
// contender; and in the untimed round, a digest of every entry that left, in
// order, and of the array left at the end, which must be the same for every
// contender that breaks ties as the queue does.
struct Medida {
    double ns;
    long long soma;
    std::uint64_t marca;
};

// Folds an entry, its name up to the terminator and its priority, into a
// digest (FNV-1a), so that one entry out of place or out of turn shows.
void anota(std::uint64_t &marca, const Frente &e) {
    const auto mistura = [&](unsigned char byte) { marca = (marca ^ byte) * 0x100000001b3u; };
    for (const char *c = e.nome; *c != '\0'; c++) mistura(static_cast<unsigned char>(*c));
    mistura(0);
    for (int i = 0; i < 4; i++)
        mistura(static_cast<unsigned char>(static_cast<unsigned>(e.prio) >> 8 * i));
}

// Makes the compiler treat every byte of valor as read: the inlined
// contenders would otherwise copy out only the bytes the benchmark looks at.
template <class T>
inline void consome(T &valor) {
    asm volatile("" : : "r"(&valor) : "memory");
}

// A step removes the front, handing back its name, and inserts a patient;
// it hands back the front's priority too where the next priority depends on
// it, and in the untimed round that checks the contenders against each
// other (conferindo), which also takes the digest. By name, a step reads the
// front's priority, from which the new one is drawn, and changes, or takes
// out and puts back, a held patient.
// Flattened, so that the inline copy of the module is inlined whole into
// the loop, as a caller compiled with it would have it; the library's calls
// stay calls, and std::priority_queue is inlined either way.
template <class Fila, bool conferindo>
[[gnu::flatten]] Medida mede(const Carga &carga, const Dados &d) {
    if constexpr (!Fila::por_nome) {
        if (por_nome(carga)) return {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    }
    Fila fila;
    // Off the stack, like the queues: the stack moves from run to run, and
    // with it which of the queue's slots this buffer's writes get confused with.
    const std::unique_ptr<Frente> buffer = std::make_unique<Frente>();
    Frente &f = *buffer;
    f.prio = 0;
    const bool retencao = ::retencao(carga.forma);
    const bool com_prioridade = conferindo || retencao;
    long long soma = 0;
    std::uint64_t marca = 0xcbf29ce484222325u;
    const auto saiu = [&]() {
        consome(f);
        soma += f.prio;
        if constexpr (conferindo) anota(marca, f);
    };
    // The digest ends with the array left, where the ties are the queue's.
    const auto termina = [&](double ns) {
        if constexpr (conferindo && Fila::mesmos_empates)
            fila.percorre([&](const Frente &e) { anota(marca, e); });
        return Medida{ns, soma, marca};
    };
    const std::size_t passos = d.tabela.size();
    // The first tenth of the steps runs untimed, so that the timed ones find
    // this contender's code and data warm, whatever ran before it.
    const std::size_t aquecimento = passos / 10 / capacidade * capacidade;

    if (carga.forma == Forma::encher || carga.forma == Forma::esvaziar) {
        // Whole cycles of a full queue; only the phase being measured is timed.
        double ns = 0;
        const bool enchendo = carga.forma == Forma::encher;
        for (std::size_t s = 0; s + capacidade <= passos;) {
            const bool medindo = s >= aquecimento;
            Relogio::time_point inicio = Relogio::now();
            for (int k = 0; k < capacidade; k++, s++) fila.insere(d.nome(s), d.tabela[s]);
            if (medindo && enchendo) ns += ns_desde(inicio);
            inicio = Relogio::now();
            while (fila.retira(f, com_prioridade)) saiu();
            if (medindo && !enchendo) ns += ns_desde(inicio);
        }
        return termina(ns / static_cast<double>(passos / capacidade * capacidade - aquecimento));
    }

    for (int i = 0; i < capacidade; i++) fila.insere(d.nome(i), d.iniciais[i]);
    // The untimed steps, then the timed ones; the kind of step is chosen
    // once, outside the loop.
    auto corre = [&](auto passo) {
        for (std::size_t s = 0; s < aquecimento; s++) passo(s);
        const Relogio::time_point inicio = Relogio::now();
        for (std::size_t s = aquecimento; s < passos; s++) passo(s);
        return termina(ns_desde(inicio) / static_cast<double>(passos - aquecimento));
    };
    if constexpr (Fila::por_nome) {
        if (por_nome(carga)) {
            return corre([&](std::size_t s) {
                const int frente = fila.prioridade_da_frente();
                soma += frente;
                const char *nome = d.nome(static_cast<std::size_t>(d.alvos[s]));
                if (carga.forma == Forma::altera) {
                    fila.altera(nome, frente - d.tabela[s]);
                } else {
                    fila.remove_paciente(nome);
                    fila.insere(nome, frente - d.tabela[s]);
                }
            });
        }
    }
    return corre([&](std::size_t s) {
        fila.retira(f, com_prioridade);
        saiu();
        fila.insere(d.nome(s), retencao ? f.prio - d.tabela[s] : d.tabela[s]);
    });
}

struct Concorrente {
    const char *nome;
    Medida (*mede)(const Carga &, const Dados &);
    Medida (*confere)(const Carga &, const Dados &);
    bool mesmos_empates;
    bool heap;  // one of the heaps written here, of which the best is the mark to beat
};

template <class Fila>
constexpr Concorrente concorrente(const char *nome, bool heap = false) {
    return {nome, mede<Fila, false>, mede<Fila, true>, Fila::mesmos_empates, heap};
}

const std::vector<Concorrente> concorrentes = {
    concorrente<ComModulo<modulo>>("fila"),
    concorrente<ComPadrao>("padrao"),
    concorrente<ComModulo<embutida>>("embutida"),
    concorrente<HeapEmbutido<DescidaClassica>>("classico", true),
    concorrente<HeapEmbutido<DescidaDeBaixoParaCima>>("baixo_cima", true),
#ifdef FILAPRIO_VARIANTE
    concorrente<ComModulo<variante>>("variante"),
#endif
};

// NaN for a contender that did not run the workload.
double mediana(std::vector<double> v) {
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The denominator that stands for the best of the heaps written here: per
// workload, the one of lower median time.
constexpr std::size_t melhor_heap = std::numeric_limits<std::size_t>::max();

struct Razao {
    std::size_t numerador, denominador;  // indices into concorrentes, or melhor_heap
};

}  // namespace

int main(int argc, char **argv) {
    int rodadas = 201;
    std::size_t passos = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rodadas") == 0) rodadas = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--passos") == 0) passos = std::strtoul(argv[i + 1], nullptr, 10);
    }
    if (rodadas < 1 || passos < capacidade) {
        std::fprintf(stderr, "usage: fila_bench [--rodadas N>=1] [--passos N>=%d]\n", capacidade);
        return 2;
    }

    std::vector<Razao> razoes = {{0, 1}, {0, 2}, {0, melhor_heap}};
#ifdef FILAPRIO_VARIANTE
    const std::size_t v = concorrentes.size() - 1;
    razoes.insert(razoes.end(), {{v, 0}, {v, 1}, {v, melhor_heap}});
#endif
    const std::size_t n = concorrentes.size();
    const auto nome_de = [](std::size_t k) {
        return k == melhor_heap ? "heap" : concorrentes[k].nome;
    };

    std::printf("# compiler\t%s\n", __VERSION__);
    std::printf("workload\tnames");
    for (const Concorrente &c : concorrentes) std::printf("\t%s_ns", c.nome);
    std::printf("\theap");
    for (const Razao &r : razoes) {
        for (const char *q : {"med", "min", "max"})
            std::printf("\t%s/%s_%s", nome_de(r.numerador), nome_de(r.denominador), q);
    }
    std::printf("\n");

    // Every round runs every workload, so that a noisy stretch of the
    // machine's time falls on all of them alike rather than on one.
    struct Linha {
        const Carga &carga;
        const Nomes &nomes;
        Dados dados;
        std::vector<std::vector<double>> tempos;  // per contender, per round
    };
    std::vector<Linha> linhas;
    unsigned semente = 1;
    for (const Carga &carga : cargas) {
        for (const Nomes &nome : nomes) {
            // By name, the held names must be distinct: 12 letters only.
            if (por_nome(carga) && nome.minimo != nome.maximo) continue;
            linhas.push_back({carga, nome, prepara(carga, nome, passos, semente++),
                              std::vector<std::vector<double>>(n)});
        }
    }
    // One untimed round first, to warm caches and branch predictors and to
    // see that every contender takes out the same entries and leaves the
    // same array.
    for (int rodada = -1; rodada < rodadas; rodada++) {
        // Each round starts with the next contender, and every n rounds
        // the order runs backwards.
        const std::size_t volta = static_cast<std::size_t>(rodada + 1);
        for (Linha &linha : linhas) {
            std::vector<Medida> m(n);
            for (std::size_t k = 0; k < n; k++) {
                const std::size_t deslocado = (k + volta) % n;
                const std::size_t j = volta / n % 2 ? n - 1 - deslocado : deslocado;
                const Concorrente &c = concorrentes[j];
                m[j] = rodada < 0 ? c.confere(linha.carga, linha.dados)
                                  : c.mede(linha.carga, linha.dados);
            }
            for (std::size_t k = 1; k < n; k++) {
                if (std::isnan(m[k].ns)) continue;
                const bool mesmas_entradas =
                    !concorrentes[k].mesmos_empates || m[k].marca == m[0].marca;
                if (m[k].soma != m[0].soma || !mesmas_entradas) {
                    std::fprintf(stderr, "%s: %s and %s took out different %s\n", linha.carga.nome,
                                 concorrentes[0].nome, concorrentes[k].nome,
                                 m[k].soma != m[0].soma ? "priorities" : "entries or arrays");
                    return 1;
                }
            }
            if (rodada < 0) continue;
            for (std::size_t k = 0; k < n; k++) {
                if (!std::isnan(m[k].ns)) linha.tempos[k].push_back(m[k].ns);
            }
        }
    }

    for (const Linha &linha : linhas) {
        std::printf("%s\t%s", linha.carga.nome, rotulo(linha.nomes).c_str());
        for (const auto &t : linha.tempos) std::printf("\t%.2f", mediana(t));
        std::size_t melhor = melhor_heap;
        for (std::size_t k = 0; k < n; k++) {
            if (!concorrentes[k].heap || linha.tempos[k].empty()) continue;
            if (melhor == melhor_heap || mediana(linha.tempos[k]) < mediana(linha.tempos[melhor]))
                melhor = k;
        }
        std::printf("\t%s", melhor == melhor_heap ? "-" : concorrentes[melhor].nome);
        for (const Razao &r : razoes) {
            const std::size_t de = r.denominador == melhor_heap ? melhor : r.denominador;
            // Every contender that ran this workload ran it in every round:
            // the times of one round sit at the same index.
            std::vector<double> p;
            if (de != melhor_heap) {
                const auto &a = linha.tempos[r.numerador], &b = linha.tempos[de];
                for (std::size_t i = 0; i < a.size() && i < b.size(); i++) p.push_back(a[i] / b[i]);
            }
            if (p.empty()) {
                std::printf("\tnan\tnan\tnan");
                continue;
            }
            std::printf("\t%.3f\t%.3f\t%.3f", mediana(p), *std::min_element(p.begin(), p.end()),
                        *std::max_element(p.begin(), p.end()));
        }
        std::printf("\n");
    }
    return 0;
}

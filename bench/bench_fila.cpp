// SPDX-License-Identifier: MIT
// The queue against std::priority_queue holding the same 36-byte record,
// on the same precomputed patients. Each benchmark reports "alocacoes":
// the allocations made inside its measured loop, which should be 0.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "FilaPrioridadeHeap.h"
#include "contador_alocacoes.h"

namespace {

constexpr int capacidade = 100;

struct Registro {
    char nome[30];
    int prio;
};
static_assert(sizeof(Registro) == 36, "same record as the queue's entry");

struct PorPrioridade {
    bool operator()(const Registro &a, const Registro &b) const { return a.prio < b.prio; }
};

constexpr std::size_t quantos = 4096;  // a power of two, cycled through

// Patients with random priorities, or with only `niveis` distinct ones.
const std::vector<Registro> &pacientes(int niveis) {
    static std::vector<Registro> aleatorios, empatados;
    std::vector<Registro> &lista = niveis == 0 ? aleatorios : empatados;
    if (lista.empty()) {
        std::mt19937 gerador(12345);
        std::uniform_int_distribution<int> qualquer;
        for (std::size_t i = 0; i < quantos; i++) {
            Registro r;
            std::snprintf(r.nome, sizeof r.nome, "Paciente %zu", i);
            r.prio = niveis == 0 ? qualquer(gerador)
                                 : static_cast<int>(gerador() % static_cast<unsigned>(niveis));
            lista.push_back(r);
        }
    }
    return lista;
}

void conta(benchmark::State &estado, long antes, int passos_por_volta) {
    estado.counters["alocacoes"] = static_cast<double>(alocacoes - antes);
    estado.SetItemsProcessed(estado.iterations() * passos_por_volta);
}

// The same two steps on either queue, so that both do the same work.
class ComFila {
public:
    ComFila() : fp_(cria_FilaPrio()) {}
    ~ComFila() { libera_FilaPrio(fp_); }
    ComFila(const ComFila &) = delete;
    ComFila &operator=(const ComFila &) = delete;

    void insere(const Registro &p) { insere_FilaPrio(fp_, p.nome, p.prio); }
    // Reads the front's name into nome and removes it; false when empty.
    bool retira(char *nome) {
        if (consulta_FilaPrio(fp_, nome) != 1) return false;
        remove_FilaPrio(fp_);
        return true;
    }

private:
    FilaPrio *fp_;
};

class ComPadrao {
public:
    ComPadrao() : fila_(PorPrioridade(), reservado()) {}

    // Names are copied the way the queue copies them: up to the terminator.
    void insere(const Registro &p) {
        Registro r;
        std::memcpy(r.nome, p.nome, std::strlen(p.nome) + 1);
        r.prio = p.prio;
        fila_.push(r);
    }
    bool retira(char *nome) {
        if (fila_.empty()) return false;
        std::memcpy(nome, fila_.top().nome, std::strlen(fila_.top().nome) + 1);
        fila_.pop();
        return true;
    }

private:
    static std::vector<Registro> reservado() {
        std::vector<Registro> dados;
        dados.reserve(capacidade + 1);
        return dados;
    }
    std::priority_queue<Registro, std::vector<Registro>, PorPrioridade> fila_;
};

// Steady state on a full queue: read the front, remove it, insert the next.
// Argument: 0 for random priorities, 4 for only four priority levels.
template <class Fila>
void Regime(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(static_cast<int>(estado.range(0)));
    Fila fila;
    std::size_t i = 0;
    for (; i < capacidade; i++) fila.insere(lista[i]);
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        fila.retira(nome);
        benchmark::DoNotOptimize(nome);
        fila.insere(lista[i++ % quantos]);
    }
    conta(estado, antes, 1);
}

// Filling an empty queue to 100; emptying it again is not timed.
template <class Fila>
void Encher(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    Fila fila;
    std::size_t i = 0;
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        for (int n = 0; n < capacidade; n++) fila.insere(lista[i++ % quantos]);
        estado.PauseTiming();
        while (fila.retira(nome)) {
        }
        estado.ResumeTiming();
    }
    conta(estado, antes, capacidade);
}

// Draining a full queue, reading each front before removing it; filling it
// again is not timed.
template <class Fila>
void Esvaziar(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    Fila fila;
    std::size_t i = 0;
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        estado.PauseTiming();
        for (int n = 0; n < capacidade; n++) fila.insere(lista[i++ % quantos]);
        estado.ResumeTiming();
        while (fila.retira(nome)) benchmark::DoNotOptimize(nome);
    }
    conta(estado, antes, capacidade);
}

BENCHMARK_TEMPLATE(Regime, ComFila)->ArgName("niveis")->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(Regime, ComPadrao)->ArgName("niveis")->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(Encher, ComFila);
BENCHMARK_TEMPLATE(Encher, ComPadrao);
BENCHMARK_TEMPLATE(Esvaziar, ComFila);
BENCHMARK_TEMPLATE(Esvaziar, ComPadrao);

}  // namespace

BENCHMARK_MAIN();

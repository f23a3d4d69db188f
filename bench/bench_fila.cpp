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

using FilaPadrao = std::priority_queue<Registro, std::vector<Registro>, PorPrioridade>;

FilaPadrao fila_padrao_reservada() {
    std::vector<Registro> dados;
    dados.reserve(capacidade + 1);
    return FilaPadrao(PorPrioridade(), std::move(dados));
}

// Names are copied the way the queue copies them: up to the terminator.
Registro registro(const Registro &paciente) {
    Registro r;
    std::memcpy(r.nome, paciente.nome, std::strlen(paciente.nome) + 1);
    r.prio = paciente.prio;
    return r;
}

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
            r.prio = niveis == 0 ? qualquer(gerador) : static_cast<int>(gerador() % 4u);
            lista.push_back(r);
        }
    }
    return lista;
}

void conta(benchmark::State &estado, long antes, int passos_por_volta) {
    estado.counters["alocacoes"] = static_cast<double>(alocacoes - antes);
    estado.SetItemsProcessed(estado.iterations() * passos_por_volta);
}

// Steady state on a full queue: read the front, remove it, insert the next.
void Fila_Regime(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(static_cast<int>(estado.range(0)));
    FilaPrio *fp = cria_FilaPrio();
    std::size_t i = 0;
    for (; i < capacidade; i++) insere_FilaPrio(fp, lista[i].nome, lista[i].prio);
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        consulta_FilaPrio(fp, nome);
        benchmark::DoNotOptimize(nome);
        remove_FilaPrio(fp);
        const Registro &p = lista[i++ % quantos];
        insere_FilaPrio(fp, p.nome, p.prio);
    }
    conta(estado, antes, 1);
    libera_FilaPrio(fp);
}

void Padrao_Regime(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(static_cast<int>(estado.range(0)));
    FilaPadrao fila = fila_padrao_reservada();
    std::size_t i = 0;
    for (; i < capacidade; i++) fila.push(registro(lista[i]));
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        std::memcpy(nome, fila.top().nome, std::strlen(fila.top().nome) + 1);
        benchmark::DoNotOptimize(nome);
        fila.pop();
        fila.push(registro(lista[i++ % quantos]));
    }
    conta(estado, antes, 1);
}

// Filling an empty queue to 100; emptying it again is not timed.
void Fila_Encher(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    FilaPrio *fp = cria_FilaPrio();
    std::size_t i = 0;
    const long antes = alocacoes;
    for (auto _ : estado) {
        for (int n = 0; n < capacidade; n++, i++)
            insere_FilaPrio(fp, lista[i % quantos].nome, lista[i % quantos].prio);
        estado.PauseTiming();
        while (remove_FilaPrio(fp) == 1) {
        }
        estado.ResumeTiming();
    }
    conta(estado, antes, capacidade);
    libera_FilaPrio(fp);
}

void Padrao_Encher(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    FilaPadrao fila = fila_padrao_reservada();
    std::size_t i = 0;
    const long antes = alocacoes;
    for (auto _ : estado) {
        for (int n = 0; n < capacidade; n++, i++) fila.push(registro(lista[i % quantos]));
        estado.PauseTiming();
        while (!fila.empty()) fila.pop();
        estado.ResumeTiming();
    }
    conta(estado, antes, capacidade);
}

// Draining a full queue, reading each front before removing it; refilling
// is not timed.
void Fila_Esvaziar(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    FilaPrio *fp = cria_FilaPrio();
    std::size_t i = 0;
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        estado.PauseTiming();
        for (int n = 0; n < capacidade; n++, i++)
            insere_FilaPrio(fp, lista[i % quantos].nome, lista[i % quantos].prio);
        estado.ResumeTiming();
        while (consulta_FilaPrio(fp, nome) == 1) {
            benchmark::DoNotOptimize(nome);
            remove_FilaPrio(fp);
        }
    }
    conta(estado, antes, capacidade);
    libera_FilaPrio(fp);
}

void Padrao_Esvaziar(benchmark::State &estado) {
    const std::vector<Registro> &lista = pacientes(0);
    FilaPadrao fila = fila_padrao_reservada();
    std::size_t i = 0;
    char nome[30];
    const long antes = alocacoes;
    for (auto _ : estado) {
        estado.PauseTiming();
        for (int n = 0; n < capacidade; n++, i++) fila.push(registro(lista[i % quantos]));
        estado.ResumeTiming();
        while (!fila.empty()) {
            std::memcpy(nome, fila.top().nome, std::strlen(fila.top().nome) + 1);
            benchmark::DoNotOptimize(nome);
            fila.pop();
        }
    }
    conta(estado, antes, capacidade);
}

// Argument: 0 for random priorities, 4 for only four priority levels.
BENCHMARK(Fila_Regime)->ArgName("niveis")->Arg(0)->Arg(4);
BENCHMARK(Padrao_Regime)->ArgName("niveis")->Arg(0)->Arg(4);
BENCHMARK(Fila_Encher);
BENCHMARK(Padrao_Encher);
BENCHMARK(Fila_Esvaziar);
BENCHMARK(Padrao_Esvaziar);

}  // namespace

BENCHMARK_MAIN();

// The balance chain on 100,000 rows of one second, listed in a shuffled order, against the
// same rows a second apart: the walk through a stretch that time leaves open should cost
// about what following the rows one by one does (at most twice as much).
#include "Guthabenkette.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Kettenzeile
{
    qsizetype index;
    qint64 nachher;
    qint64 bucht;
};

// A correct course of the balance: each row's balance the one before plus what it books;
// amounts repeat, so balances are met more than once and the walk has choices to make.
std::vector<Kettenzeile> verlauf(std::int64_t zeilen)
{
    std::mt19937_64 zufall(20261213);
    std::vector<Kettenzeile> verlauf;
    verlauf.reserve(std::size_t(zeilen));
    qint64 guthaben = 100'000'00;
    for (std::int64_t k = 0; k < zeilen; ++k) {
        const qint64 bucht = qint64(zufall() % 4000) - 2000;
        guthaben += bucht == 0 ? 1 : bucht;
        verlauf.push_back({qsizetype(k + 1), guthaben, bucht == 0 ? 1 : bucht});
    }
    return verlauf;
}

void pruefeKette(benchmark::State& state, const std::vector<Kettenzeile>& zeilen, bool eineSekunde)
{
    for (auto _ : state) {
        Guthabenkette kette;
        qint64 sekunde = 0;
        for (const Kettenzeile& z : zeilen)
            kette.glied(z.index, eineSekunde ? 0 : ++sekunde, z.nachher, z.bucht, false, false);
        const Guthabenkette::Ergebnis ergebnis = kette.pruefe();
        if (!ergebnis.brueche.isEmpty() || !ergebnis.ohneWirkung.isEmpty())
            state.SkipWithError("a correct course of the balance was found to break");
        benchmark::DoNotOptimize(ergebnis.schluss);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(zeilen.size()));
}

void ketteEineSekunde(benchmark::State& state)
{
    std::vector<Kettenzeile> zeilen = verlauf(state.range(0));
    std::shuffle(zeilen.begin(), zeilen.end(), std::mt19937_64(7));
    pruefeKette(state, zeilen, true);
}

void ketteSekundenweise(benchmark::State& state)
{
    pruefeKette(state, verlauf(state.range(0)), false);
}

} // namespace

BENCHMARK(ketteSekundenweise)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ketteEineSekunde)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

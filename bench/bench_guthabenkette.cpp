// The balance chain on 100,000 rows of one second, listed in a shuffled order, against the
// same rows a second apart: the walk through a stretch that time leaves open should cost
// about what following the rows one by one does (at most twice as much). Then the same for a
// whole check and construction of a generated export, as a send does it.
//
// Each check of the chain starts on memory handed back to the system (with glibc), as the
// one check of an opened file does. Left to itself, the allocator keeps the freed memory of
// a check that needs little and gives back that of one that needs more, and the two cases
// would be measured one on warm memory and the other on fresh.
#include "ExportGenerator.h"
#include "ExportReader.h"
#include "Guthabenkette.h"
#include "buchung_erzeugen.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#if defined(__GLIBC__) // elsewhere the allocator is left as it is
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
#endif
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

// The generated export, or the same with every record at one second of one day, its data
// records shuffled.
const std::string& export100000(bool eineSekunde)
{
    static const std::string zeitlich = generateExport(100'000, 20240103);
    static const std::string gemischt = [] {
        std::vector<std::string> zeilen;
        std::size_t von = 0;
        while (von < zeitlich.size()) {
            const std::size_t bis = zeitlich.find("\r\n", von) + 2;
            zeilen.push_back(zeitlich.substr(von, bis - von));
            von = bis;
        }
        for (std::size_t k = 1; k < zeilen.size(); ++k) {
            // Date, time and zone are the first three values, none with a comma.
            std::size_t dritte = 0;
            for (int komma = 0; komma < 3; ++komma)
                dritte = zeilen[k].find(',', dritte) + 1;
            zeilen[k].replace(0, dritte - 1, "\"01.01.2024\",\"12:00:00\",\"CET\"");
        }
        std::shuffle(zeilen.begin() + 1, zeilen.end(), std::mt19937_64(7));
        std::string text;
        for (const std::string& zeile : zeilen)
            text += zeile;
        return text;
    }();
    return eineSekunde ? gemischt : zeitlich;
}

void pruefeExport(benchmark::State& state, bool eineSekunde)
{
    const std::string& text = export100000(eineSekunde);
    QBuffer puffer;
    puffer.setData(text.data(), qsizetype(text.size()));
    puffer.open(QIODevice::ReadOnly);
    const Zeilenspeicher store = readExport(puffer, QStringLiteral("export.csv"));
    for (auto _ : state) {
        Abgleich abgleich = Abgleich::WeichtAb;
        const qsizetype uebergeben = buchung_erzeugen(
            QStringLiteral("Girokonto"), store, [](const Buchungssatz&) {}, {},
            [&abgleich](const Uebersicht& u) {
                abgleich = u.abgleich;
                return true;
            });
        if (abgleich != Abgleich::Stimmt)
            state.SkipWithError("a correct export was found not to agree with its balance");
        benchmark::DoNotOptimize(uebergeben);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}

void exportSekundenweise(benchmark::State& state)
{
    pruefeExport(state, false);
}

void exportEineSekunde(benchmark::State& state)
{
    pruefeExport(state, true);
}

} // namespace

BENCHMARK(ketteSekundenweise)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ketteEineSekunde)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(exportSekundenweise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(exportEineSekunde)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

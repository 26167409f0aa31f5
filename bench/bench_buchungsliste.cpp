// Opening the list "Buchungen" on a generated export of 200,000 rows: the plan (the whole
// check a send makes too), the model over it, and the text of one screen of rows, as a view
// asks for it while scrolling. The list must open in under a second and cost at most 16 bytes
// per row beyond the line store; the counter "Bytes/Zeile" tells what the plan's row table and
// the model keep per data row, unfiltered.
#include "Buchungsliste.h"
#include "Buchungsplan.h"
#include "ExportGenerator.h"
#include "ExportReader.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t zeilen = 200'000;

const Zeilenspeicher& store200000()
{
    static const Zeilenspeicher store = [] {
        const std::string text = generateExport(zeilen, 20240103);
        QBuffer puffer;
        puffer.setData(text.data(), qsizetype(text.size()));
        puffer.open(QIODevice::ReadOnly);
        return readExport(puffer, QStringLiteral("export.csv"));
    }();
    return store;
}

void listeOeffnen(benchmark::State& state)
{
    const Zeilenspeicher& store = store200000();
    qsizetype bytes = 0;
    for (auto _ : state) {
        auto plan = std::make_shared<const Buchungsplan>(QStringLiteral("Girokonto"), store);
        Buchungsliste liste;
        liste.zeige(plan);
        // What the plan keeps per data row (where it lies in the store, the check's byte) and
        // the model per line (where it lies in the plan, its Stand and tick, its day).
        bytes = plan->zeilen() * qsizetype(sizeof(quint32) + 1) +
                liste.rowCount() * qsizetype(sizeof(quint32) + 1 + sizeof(quint16));
        benchmark::DoNotOptimize(liste.rowCount());
    }
    state.counters["Bytes/Zeile"] = double(bytes) / double(zeilen);
    state.SetItemsProcessed(state.iterations() * zeilen);
}

// One screen of 40 lines in the middle of the list, every column, as a view paints them.
void bildschirmseite(benchmark::State& state)
{
    auto plan = std::make_shared<const Buchungsplan>(QStringLiteral("Girokonto"), store200000());
    Buchungsliste liste;
    liste.zeige(plan);
    const int ab = liste.rowCount() / 2;
    for (auto _ : state) {
        for (int r = ab; r < ab + 40; ++r)
            for (int c = 0; c < liste.columnCount(); ++c)
                benchmark::DoNotOptimize(liste.data(liste.index(r, c)));
    }
}

} // namespace

BENCHMARK(listeOeffnen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bildschirmseite)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();

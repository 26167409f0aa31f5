// Loading and construction of synthetic exports of 10^4, 10^5 and 10^6 records, the way a
// send does it but with a delivery that only counts. Prints MB/s (of the export file) and
// records/s for the load alone, the construction alone and both together.

#include "ExportGenerator.h"
#include "ExportReader.h"
#include "buchung_erzeugen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

namespace {

constexpr std::uint64_t seed = 20240103;
const QString kontoname = QStringLiteral("Girokonto");

struct ExportFile
{
    QString path;
    qint64 bytes = 0;
};

// Each size is written once into a folder that lives as long as the process.
const ExportFile& exportFile(std::int64_t records)
{
    static QTemporaryDir folder;
    static std::map<std::int64_t, ExportFile> files;
    auto found = files.find(records);
    if (found != files.end())
        return found->second;

    ExportFile file{folder.filePath(QStringLiteral("export-%1.csv").arg(records)), 0};
    const std::string text = generateExport(records, seed);
    QFile out(file.path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write the export to " + file.path.toStdString());
    file.bytes = qint64(text.size());
    return files.emplace(records, file).first->second;
}

void reportRates(benchmark::State& state, const ExportFile& file, std::int64_t records)
{
    using benchmark::Counter;
    const auto perSecond = Counter::kIsIterationInvariantRate;
    state.counters["MB"] = Counter(double(file.bytes) / 1e6, perSecond);
    state.counters["records"] = Counter(double(records), perSecond);
}

struct Sent
{
    qsizetype delivered = 0;
    qsizetype announced = -1; // the bookings the Uebersicht announced
};

Sent countingSend(const Zeilenspeicher& store)
{
    Sent sent;
    buchung_erzeugen(
        kontoname, store, [&sent](const Buchungssatz&) { ++sent.delivered; }, {},
        [&sent](const Uebersicht& uebersicht) {
            sent.announced = uebersicht.buchungen;
            return true;
        });
    return sent;
}

void checkCount(benchmark::State& state, const Sent& sent, std::int64_t records)
{
    // Memo rows and dollars are skipped and fees added, so the bookings are not the records,
    // but they are near them.
    if (sent.delivered != sent.announced || sent.delivered < records * 9 / 10)
        state.SkipWithError("the construction did not hand over what it announced");
}

void laden(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    const ExportFile& file = exportFile(records);
    for (auto _ : state) {
        const Zeilenspeicher store = readExport(file.path);
        benchmark::DoNotOptimize(store.anz_zeilen());
    }
    reportRates(state, file, records);
}

void erzeugen(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    const ExportFile& file = exportFile(records);
    const Zeilenspeicher store = readExport(file.path);
    Sent sent;
    for (auto _ : state)
        sent = countingSend(store);
    checkCount(state, sent, records);
    reportRates(state, file, records);
}

void ladenUndErzeugen(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    const ExportFile& file = exportFile(records);
    Sent sent;
    for (auto _ : state) {
        const Zeilenspeicher store = readExport(file.path);
        sent = countingSend(store);
    }
    checkCount(state, sent, records);
    reportRates(state, file, records);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(laden)->Apply(sizes);
BENCHMARK(erzeugen)->Apply(sizes);
BENCHMARK(ladenUndErzeugen)->Apply(sizes);

BENCHMARK_MAIN();

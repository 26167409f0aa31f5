// The cost of one hand-off: buchungViaTZ2 running a stand-in that exits at once, beside a bare
// posix_spawn and wait of the same stand-in with the same eight values. The two are timed in
// turns within one run, so a busy machine slows both alike, and their ratio is printed.

#include "buchungViaTZ2.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const QStringList werte = {"03.01.2024",   "03.01.2024",   "123456",
                           "Girokonto",    "Unbekannt",    "Handyzahlung",
                           "Müller, Jörg", "Fahrrad \"Stadtflitzer\" 28 Zoll"};

// The same place the bridge looks in: beside the executable's folder, in Resources.
QByteArray standInPath()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../Resources/buchungViaTZ2.scpt"));
}

class BareStart
{
public:
    BareStart() : m_program(standInPath())
    {
        m_arguments.push_back(m_program);
        for (const QString& wert : werte)
            m_arguments.push_back(wert.toUtf8());
        for (QByteArray& argument : m_arguments)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
    }

    void run()
    {
        pid_t pid = -1;
        if (posix_spawn(&pid, m_program.constData(), nullptr, nullptr, m_argv.data(), environ) != 0)
            throw std::runtime_error("the stand-in could not be started");
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the stand-in did not end cleanly");
    }

private:
    QByteArray m_program;
    std::vector<QByteArray> m_arguments;
    std::vector<char*> m_argv;
};

double secondsOf(void (*step)(BareStart&), BareStart& bare)
{
    const auto start = Clock::now();
    step(bare);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void uebergabe(benchmark::State& state)
{
    BareStart bare;
    const auto bareStep = [](BareStart& b) { b.run(); };
    const auto bridgeStep = [](BareStart&) { buchungViaTZ2(werte); };
    double bareSeconds = 0;
    double bridgeSeconds = 0;
    bool bridgeFirst = false;
    for (auto _ : state) {
        // Taking turns at going first keeps any advantage of the second place even.
        if (bridgeFirst)
            bridgeSeconds += secondsOf(bridgeStep, bare);
        bareSeconds += secondsOf(bareStep, bare);
        if (!bridgeFirst)
            bridgeSeconds += secondsOf(bridgeStep, bare);
        bridgeFirst = !bridgeFirst;
    }
    const double runs = double(state.iterations());
    state.counters["posix_spawn_us"] = bareSeconds / runs * 1e6;
    state.counters["buchungViaTZ2_us"] = bridgeSeconds / runs * 1e6;
    state.counters["ratio"] = bridgeSeconds / bareSeconds;
}

} // namespace

BENCHMARK(uebergabe)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    // The bridge waits for the script in an event loop, which needs the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

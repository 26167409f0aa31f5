// A booking run that can be stopped: by the user, by the limit on how long a booking may
// take, and by the application quitting. Real scripts that hang run here, and every one of
// them must end, with a message that says whether the booking may have reached Saldora.
#include "DeliveryError.h"
#include "Laufsteuerung.h"
#include "ScriptRun.h"
#include "ShellScript.h"

#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <cerrno>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QStringList werte{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", "Zahlung",
                        "Anna", "Miete"};

const QString unterbrochen = QStringLiteral(
    "Das Senden wurde abgebrochen, während das Buchungsskript lief; der Lauf wurde beendet. Ob "
    "diese Buchung Saldora erreicht hat, ist ungewiss; bitte in Saldora nachsehen.");
const QString nichtBegonnen = QStringLiteral(
    "Das Senden wurde abgebrochen, bevor diese Buchung an das Buchungsskript ging; sie wurde "
    "nicht übergeben.");

// How a run ended: the kind of failure and its message; both empty when it counted as done.
struct Outcome
{
    QString kind;
    QString message;
};

Outcome run(const QString& script, Laufsteuerung* steuerung, const RunLimits& limits)
{
    try {
        runBookingScript(script, werte, steuerung, limits);
    } catch (const BookingStopped& failure) {
        return {failure.stand() == BookingStopped::Stand::Unterbrochen ? "unterbrochen"
                                                                        : "nicht begonnen",
                failure.message()};
    } catch (const BookingTimedOut& failure) {
        return {"zu lang", failure.message()};
    } catch (const DeliveryError& failure) {
        return {"Fehler", failure.message()};
    }
    return {};
}

// Does `action` once the file `path` exists, which a script makes when it has reached the
// point a test waits for. Checks whenever the event loop lets its timer run.
class OnceFileExists
{
public:
    OnceFileExists(const QString& path, std::function<void()> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, path, action] {
            if (!QFile::exists(path))
                return;
            m_timer.stop();
            action();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

int pidIn(const QString& file)
{
    QFile pid(file);
    return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toInt() : 0;
}

bool processExists(int pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

enum class Ende
{
    Abbrechen,
    Programmende
};

} // namespace

Q_DECLARE_METATYPE(Ende)

class TestLaufsteuerung : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_MACOS
        QSKIP("on macOS the script is run by osascript, and these stand-ins are shell scripts");
#endif
    }

    // The script hears SIGTERM and can say so before it goes; the long grace period would
    // make a kill come far too late to pass.
    void aStopRequestTerminatesTheRunningScript()
    {
        QTemporaryDir dir;
        const QString script = writeShellScript(
            dir, "trap 'kill $kind; echo \"SIGTERM erhalten\" >&2; exit 143' TERM\n"
                 "sleep 60 &\n"
                 "kind=$!\n"
                 "touch \"$(dirname \"$0\")/bereit\"\n"
                 "wait $kind");
        Laufsteuerung steuerung;
        const OnceFileExists stop(dir.filePath("bereit"), [&] { steuerung.stoppen(); });

        const Outcome outcome = run(script, &steuerung, {1min, 1min});
        QCOMPARE(outcome.kind, "unterbrochen");
        QCOMPARE(outcome.message, unterbrochen + " Meldung des Skripts:\nSIGTERM erhalten");
    }

    void aScriptThatIgnoresTerminationIsKilledAfterTheGracePeriod()
    {
        QTemporaryDir dir;
        const QString script = writeShellScript(
            dir, "trap 'echo \"SIGTERM übergangen\" >&2' TERM\n"
                 "touch \"$(dirname \"$0\")/bereit\"\n"
                 "while :; do sleep 0.05; done");
        Laufsteuerung steuerung;
        const OnceFileExists stop(dir.filePath("bereit"), [&] { steuerung.stoppen(); });

        const Outcome outcome = run(script, &steuerung, {1min, 300ms});
        QCOMPARE(outcome.kind, "unterbrochen");
        QCOMPARE(outcome.message, unterbrochen + " Meldung des Skripts:\nSIGTERM übergangen");
    }

    // What users feel: a booking may take five minutes, and a script asked to end gets three
    // seconds before it is killed.
    void defaultLimitsAreFiveMinutesAndThreeSeconds()
    {
        const RunLimits limits;
        QCOMPARE(limits.longest, std::chrono::milliseconds(300000));
        QCOMPARE(limits.grace, std::chrono::milliseconds(3000));
    }

    // The default grace, measured: a script that ignores SIGTERM is neither killed well before
    // three seconds nor left running much after.
    void aScriptThatIgnoresTerminationIsGoneAfterAboutThreeSeconds()
    {
        QTemporaryDir dir;
        const QString script =
            writeShellScript(dir, "trap '' TERM\n"
                                  "echo $$ > \"$(dirname \"$0\")/pid.neu\"\n"
                                  "mv \"$(dirname \"$0\")/pid.neu\" \"$(dirname \"$0\")/pid\"\n"
                                  "while :; do sleep 0.05; done");
        Laufsteuerung steuerung;
        QElapsedTimer sinceStop;
        const OnceFileExists stop(dir.filePath("pid"), [&] {
            sinceStop.start();
            steuerung.stoppen();
        });

        const Outcome outcome = run(script, &steuerung, {});
        const qint64 took = sinceStop.elapsed();
        QCOMPARE(outcome.kind, "unterbrochen");
        QVERIFY2(took >= 2900, qPrintable(QString::number(took)));
        QVERIFY2(took < 5500, qPrintable(QString::number(took)));
        QVERIFY2(!processExists(pidIn(dir.filePath("pid"))), "the script outlived its run");
    }

    // The script has already exited when "Abbrechen" or the program's end comes, but Qt has
    // not yet seen it: its outcome is its own. A booking whose script exited with 0 went
    // through; it used to be reported as uncertain, and the count was one short.
    void aRunThatEndedJustBeforeTheStopKeepsItsOutcome_data()
    {
        QTest::addColumn<Ende>("ende");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");

        const QString failed = "Das Buchungsskript meldete einen Fehler (Exit-Code 3).";
        QTest::newRow("Abbrechen after exit 0") << Ende::Abbrechen << 0 << ""
                                                << "";
        QTest::newRow("Abbrechen after exit 3") << Ende::Abbrechen << 3 << "Fehler" << failed;
        QTest::newRow("program's end after exit 0") << Ende::Programmende << 0 << ""
                                                    << "";
        QTest::newRow("program's end after exit 3")
            << Ende::Programmende << 3 << "Fehler" << failed;
    }

    void aRunThatEndedJustBeforeTheStopKeepsItsOutcome()
    {
        QFETCH(Ende, ende);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The script exits only once the test holds the event loop, so Qt cannot see the end
        // before the stop comes.
        const QString script = writeShellScript(dir, "cd \"$(dirname \"$0\")\"\n"
                                                     "echo $$ > pid.neu\n"
                                                     "mv pid.neu pid\n"
                                                     "while [ ! -e weiter ]; do sleep 0.01; done\n"
                                                     "exit " +
                                                         QByteArray::number(status));
        Laufsteuerung steuerung;
        bool endedUnseen = false;
        const OnceFileExists stop(dir.filePath("pid"), [&] {
            QFile weiter(dir.filePath("weiter"));
            QVERIFY(weiter.open(QIODevice::WriteOnly));
            weiter.close();
            endedUnseen = waitUntilEndedUnseen(pidIn(dir.filePath("pid")));
            if (ende == Ende::Abbrechen)
                steuerung.stoppen();
            else
                QCoreApplication::exit(0);
        });
        Outcome outcome;
        if (ende == Ende::Abbrechen) {
            outcome = run(script, &steuerung, {});
        } else {
            QTimer::singleShot(0, [&] { outcome = run(script, nullptr, {}); });
            QCoreApplication::exec();
        }

        QVERIFY(endedUnseen);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.message, message);
    }

    void aRunPastTheLimitIsEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("ends on SIGTERM") << QByteArray("exec sleep 60");
        QTest::newRow("ignores SIGTERM") << QByteArray("trap '' TERM\nexec sleep 60");
    }

    void aRunPastTheLimitIsEnded()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const Outcome outcome = run(writeShellScript(dir, script), nullptr, {300ms, 300ms});
        QCOMPARE(outcome.kind, "zu lang");
        QCOMPARE(outcome.message,
                 "Das Buchungsskript lief länger als 0,3 Sekunden und wurde beendet. Ob diese "
                 "Buchung Saldora erreicht hat, ist ungewiss; bitte in Saldora nachsehen.");
    }

    // A control stopped during one run stays stopped: the next booking's run never starts.
    void aStoppedControlStartsNoFurtherRun()
    {
        QTemporaryDir dir;
        const QString script = writeShellScript(dir, "cd \"$(dirname \"$0\")\"\n"
                                                     "echo Lauf >> laeufe\n"
                                                     "touch bereit\n"
                                                     "exec sleep 60");
        Laufsteuerung steuerung;
        const OnceFileExists stop(dir.filePath("bereit"), [&] { steuerung.stoppen(); });

        QCOMPARE(run(script, &steuerung, {}).kind, "unterbrochen");
        QVERIFY(steuerung.gestoppt());
        const Outcome next = run(script, &steuerung, {});
        QCOMPARE(next.kind, "nicht begonnen");
        QCOMPARE(next.message, nichtBegonnen);

        QFile laeufe(dir.filePath("laeufe"));
        QVERIFY(laeufe.open(QIODevice::ReadOnly));
        QCOMPARE(laeufe.readAll(), "Lauf\n");
    }

    void stoppingTwiceAsksOnce()
    {
        Laufsteuerung steuerung;
        int requests = 0;
        connect(&steuerung, &Laufsteuerung::stoppAngefordert, this, [&] { ++requests; });
        steuerung.stoppen();
        steuerung.stoppen();
        QCOMPARE(requests, 1);
    }

    // The wait is an event loop: timers fire, so a window repaints and its buttons work.
    void eventsAreHandledWhileTheScriptRuns()
    {
        QTemporaryDir dir;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);

        QCOMPARE(run(writeShellScript(dir, "sleep 0.3"), nullptr, {}).message, QString());
        QVERIFY2(ticks > 0, "no timer fired during the run");
    }

    // As the application quits, every event loop returns and a new one returns at once; the
    // run must still not end before the script has. This script ignores SIGTERM, so it
    // takes the kill after the grace period.
    void quittingTheApplicationEndsTheRunningScript_data()
    {
        QTest::addColumn<bool>("viaQuit");
        QTest::newRow("QCoreApplication::exit") << false;
        QTest::newRow("QCoreApplication::quit") << true;
    }

    void quittingTheApplicationEndsTheRunningScript()
    {
        QFETCH(bool, viaQuit);
        QTemporaryDir dir;
        const QString script = writeShellScript(
            dir, "trap '' TERM\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 60");
        Outcome outcome;
        QTimer::singleShot(0, [&] { outcome = run(script, nullptr, {1min, 300ms}); });
        const OnceFileExists quit(dir.filePath("pid"), [viaQuit] {
            if (viaQuit)
                QCoreApplication::quit();
            else
                QCoreApplication::exit(0);
        });
        QCoreApplication::exec();

        QCOMPARE(outcome.kind, "unterbrochen");
        QCOMPARE(outcome.message, unterbrochen);
        const int pid = pidIn(dir.filePath("pid"));
        QVERIFY(pid > 0);
        QVERIFY2(!processExists(pid), "the script outlived its run");
    }

    void noRunStartsOnceTheApplicationQuits()
    {
        QTemporaryDir dir;
        const QString script = writeShellScript(dir, "touch \"$(dirname \"$0\")/lief\"");
        Outcome outcome;
        QTimer::singleShot(0, [&] {
            QCoreApplication::exit(0);
            outcome = run(script, nullptr, {});
        });
        QCoreApplication::exec();

        QCOMPARE(outcome.kind, "nicht begonnen");
        QCOMPARE(outcome.message, nichtBegonnen);
        QVERIFY(!QFile::exists(dir.filePath("lief")));
    }
};

QTEST_GUILESS_MAIN(TestLaufsteuerung)
#include "tst_laufsteuerung.moc"

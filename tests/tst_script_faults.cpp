// Booking scripts that misbehave in ways a real one might: failing without a word, flooding
// their output, writing bytes that are no text, crashing, waiting for input, leaving a child
// behind. Every run must end, and a failed one in one German sentence with the end of what
// the script said, in lines a message box can show.
#include "DeliveryError.h"
#include "ScriptRun.h"
#include "ShellScript.h"

#include <QElapsedTimer>
#include <QTest>

#include <unistd.h>

namespace {

const QStringList werte{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", "Zahlung",
                        "Anna", "Miete"};

// Gives the failure's message, or an empty text when the run counted as done.
QString runScript(const QString& scriptPath, const QStringList& values = werte)
{
    try {
        runBookingScript(scriptPath, values);
    } catch (const DeliveryError& failure) {
        return failure.message();
    }
    return {};
}

} // namespace

class TestScriptFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_MACOS
        QSKIP("On macOS osascript runs the booking script, and these misbehaving scripts are "
              "shell scripts; tst_buchungViaTZ2 and tst_senden test a failing AppleScript.");
#endif
    }

    void everyRunEndsAndAFailureSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");

        QTest::newRow("fails without a word")
            << QByteArray("exit 7") << "Das Buchungsskript meldete einen Fehler (Exit-Code 7).";
        QTest::newRow("fails with the highest status")
            << QByteArray("echo 'Konto „Giro“ ist in der Kontenmappe unbekannt' >&2; exit 255")
            << "Das Buchungsskript meldete einen Fehler (Exit-Code 255). Meldung des Skripts:\n"
               "Konto „Giro“ ist in der Kontenmappe unbekannt";
        QTest::newRow("crashes after a word")
            << QByteArray("echo 'Saldora reagiert nicht' >&2; kill -SEGV $$")
            << "Das Buchungsskript wurde durch das Signal 11 beendet. Meldung des Skripts:\n"
               "Saldora reagiert nicht";
        QTest::newRow("is terminated") << QByteArray("kill -TERM $$")
                                       << "Das Buchungsskript wurde durch das Signal 15 beendet.";
        QTest::newRow("only the last five lines of many are shown")
            << QByteArray("for i in 1 2 3 4 5 6 7 8; do echo \"Zeile $i\" >&2; done; exit 1")
            << "Das Buchungsskript meldete einen Fehler (Exit-Code 1). Meldung des Skripts:\n"
               "Zeile 4\nZeile 5\nZeile 6\nZeile 7\nZeile 8";
        QTest::newRow("10 MB of error output, then success")
            << QByteArray("head -c 10000000 /dev/zero | tr '\\0' 'x' >&2; exit 0") << QString();
        QTest::newRow("10 MB of standard output, then success")
            << QByteArray("head -c 10000000 /dev/zero; exit 0") << QString();
        QTest::newRow("waits for input that never comes")
            << QByteArray("cat >/dev/null; exit 0") << QString();
    }

    void everyRunEndsAndAFailureSaysWhy()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writeShellScript(dir, script);
        QVERIFY(!path.isEmpty());
        QCOMPARE(runScript(path), message);
    }

    // Error output that is no text still leaves a message that begins with the sentence and
    // ends with the script's last line.
    void binaryErrorOutputStillEndsInTheLastLine()
    {
        QTemporaryDir dir;
        const QString path = writeShellScript(
            dir, "printf '\\377\\376\\000\\001\\033[31m\\n' >&2; head -c 5000 /dev/zero | tr '\\0' '\\377' >&2; "
                 "printf '\\nSaldora ist gesperrt\\n' >&2; exit 2");
        const QString message = runScript(path);
        QVERIFY2(message.startsWith("Das Buchungsskript meldete einen Fehler (Exit-Code 2). "
                                    "Meldung des Skripts:\n"),
                 qPrintable(message));
        QVERIFY2(message.endsWith("\nSaldora ist gesperrt"), qPrintable(message.right(100)));
        QVERIFY2(message.size() < 5000, qPrintable(QString::number(message.size())));
    }

    // A line of 10,000 characters is wrapped and only its end shown; escape sequences, tabs
    // and bytes that are no UTF-8 become visible characters, so nothing runs off the screen
    // or vanishes.
    void errorOutputBecomesAFewReadableLines()
    {
        QTemporaryDir dir;
        const QString path = writeShellScript(
            dir, "head -c 10000 /dev/zero | tr '\\0' 'y' >&2\n"
                 "printf '\\nFarbe \\033[31mrot\\033[0m\\tTab\\r\\n' >&2\n"
                 "printf 'kaputt \\377\\376 Ende\\n' >&2\n"
                 "printf 'letzte Zeile\\n' >&2\n"
                 "exit 1");
        const QString message = runScript(path);
        const QString sentence =
            "Das Buchungsskript meldete einen Fehler (Exit-Code 1). Meldung des Skripts:\n";
        QVERIFY2(message.startsWith(sentence), qPrintable(message));
        const QString end = "\nFarbe ␛[31mrot␛[0m␉Tab\nkaputt �� Ende\nletzte Zeile";
        QVERIFY2(message.endsWith(end), qPrintable(message));

        const QStringList lines = message.sliced(sentence.size()).split(u'\n');
        QCOMPARE(lines.size(), 5);
        for (const QString& line : lines.first(2)) {
            QVERIFY2(!line.isEmpty() && line.size() <= 100, qPrintable(line));
            QCOMPARE(line, QString(line.size(), u'y'));
        }
    }

    // A script that exits while a child it started in the background still holds its error
    // output: each run returns when the script is gone, not when the child is. Four runs
    // whose children each live a minute stay far within the deadline.
    void aChildHoldingTheErrorOutputDoesNotHoldTheRun()
    {
        QTemporaryDir dir;
        const LeftBehind children(dir.filePath("kinder"));
        const QString path = writeShellScript(
            dir, "echo 'Saldora startet' >&2\n"
                 "sleep 60 &\n"
                 "echo $! >> \"$(dirname \"$0\")/kinder\"\n"
                 "exit ${STATUS:-0}");
        QElapsedTimer clock;
        clock.start();
        for (int run = 0; run < 3; ++run)
            QCOMPARE(runScript(path), QString());
        qputenv("STATUS", "4");
        const QString message = runScript(path);
        qunsetenv("STATUS");
        QCOMPARE(message, "Das Buchungsskript meldete einen Fehler (Exit-Code 4). Meldung des "
                          "Skripts:\nSaldora startet");
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    // Values longer than the system lets one program start take are refused by the system;
    // the message says so, not that the script is broken.
    void valuesTooLongForOneRun_data()
    {
        QTest::addColumn<QStringList>("values");
        QStringList oneLongValue = werte;
        oneLongValue[7] = QString(140000, u'x');
        QTest::newRow("one value of 140,000 characters") << oneLongValue;

        const long argMax = ::sysconf(_SC_ARG_MAX);
        if (argMax > 0 && argMax < 64L * 1024 * 1024) {
            // Each value below the limit Linux sets on a single one, all of them above ARG_MAX.
            QStringList many = werte;
            for (long total = 0; total <= argMax; total += 100000 + 1)
                many.append(QString(100000, u'x'));
            QTest::newRow("all values together beyond ARG_MAX") << many;
        }
    }

    void valuesTooLongForOneRun()
    {
        QFETCH(QStringList, values);
        QTemporaryDir dir;
        const QString path = writeShellScript(dir, "touch \"$(dirname \"$0\")/lief\"");
        QCOMPARE(runScript(path, values),
                 "Die Werte dieser Buchung sind zu lang für einen Lauf des Buchungsskripts; die "
                 "Buchung wurde nicht übergeben.");
        QVERIFY(!QFile::exists(dir.filePath("lief")));
    }
};

QTEST_GUILESS_MAIN(TestScriptFaults)
#include "tst_script_faults.moc"

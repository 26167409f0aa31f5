// Booking scripts that misbehave in ways a real one might: failing without a word, flooding
// their output, writing bytes that are no text, crashing, waiting for input. Every run must
// end, and a failed one in one German sentence with the end of what the script said.
#include "DeliveryError.h"
#include "ScriptRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList werte{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", "Zahlung",
                        "Anna", "Miete"};

// Gives the failure's message, or an empty text when the run counted as done.
QString runScript(const QString& scriptPath)
{
    try {
        runBookingScript(scriptPath, werte);
    } catch (const DeliveryError& failure) {
        return failure.message();
    }
    return {};
}

QString writeScript(const QTemporaryDir& dir, const QByteArray& body)
{
    QFile script(dir.filePath("buchungViaTZ2.scpt"));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return script.fileName();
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
        const QString path = writeScript(dir, script);
        QVERIFY(!path.isEmpty());
        QCOMPARE(runScript(path), message);
    }

    // Error output that is no text still leaves a message that begins with the sentence and
    // ends with the script's last line.
    void binaryErrorOutputStillEndsInTheLastLine()
    {
        QTemporaryDir dir;
        const QString path = writeScript(
            dir, "printf '\\377\\376\\000\\001\\033[31m\\n' >&2; head -c 5000 /dev/zero | tr '\\0' '\\377' >&2; "
                 "printf '\\nSaldora ist gesperrt\\n' >&2; exit 2");
        const QString message = runScript(path);
        QVERIFY2(message.startsWith("Das Buchungsskript meldete einen Fehler (Exit-Code 2). "
                                    "Meldung des Skripts:\n"),
                 qPrintable(message));
        QVERIFY2(message.endsWith("\nSaldora ist gesperrt"), qPrintable(message.right(100)));
        QVERIFY2(message.size() < 5000, qPrintable(QString::number(message.size())));
    }
};

QTEST_GUILESS_MAIN(TestScriptFaults)
#include "tst_script_faults.moc"

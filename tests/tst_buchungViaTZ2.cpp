// The booking script bridge, run for real: a probe program copied into a bundle-shaped
// folder hands records to a recording script in that bundle's Resources folder.
#include "CsvRow.h"
#include "ProbeBundle.h"
#include "RecordingScript.h"
#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_MACOS
#include <CoreFoundation/CoreFoundation.h>
#include <QUrl>
#endif

namespace {

struct ProbeRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// A bundle Umbuchar.app/Contents/{MacOS/bridge-probe, Resources/buchungViaTZ2.scpt} in a
// temporary folder, and the record of what its booking script received.
class Bundle
{
public:
    Bundle() { copyIntoBundle(m_root.path(), QStringLiteral(BRIDGE_PROBE_PATH)); }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString contents() const { return path("Umbuchar.app/Contents"); }
    QString probe() const { return contents() + "/MacOS/bridge-probe"; }
    QString resources() const { return contents() + "/Resources"; }
    QString recordFile() const { return path("aufzeichnung"); }

    // Puts the recording script at `scriptPath` (by default where the bridge looks for it).
    void installRecordingScript(QString scriptPath = {}, bool executable = true)
    {
        if (scriptPath.isEmpty())
            scriptPath = resources() + "/buchungViaTZ2.scpt";
        if (!RecordingScript::installAt(scriptPath, executable))
            qWarning("the recording script could not be put at %s", qPrintable(scriptPath));
    }

    ProbeRun run(const QStringList& arguments, const QString& workingDirectory = {},
                 const QStringList& environment = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RECORD_FILE", recordFile());
        for (const QString& setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingDirectory.isEmpty() ? m_root.path() : workingDirectory);
        process.start(probe(), arguments);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput().trimmed(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    // Every run of the recording script, each as the list of its arguments.
    QList<QStringList> recordedRuns() const { return RecordingScript::runsIn(recordFile()); }

private:
    QTemporaryDir m_root;
};

QString writeExport(const QString& path, qsizetype records)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("\"Datum\",\"Name\",\"Typ\",\"Brutto\",\"Artikelbezeichnung\"\r\n");
    for (qsizetype i = 1; i <= records; ++i)
        file.write(QStringLiteral("\"%1.01.2024\",\"Käufer %1\",\"Zahlung\",\"-%1,50\",\"Nr %1\"\r\n")
                       .arg(i)
                       .toUtf8());
    return path;
}

#ifdef Q_OS_MACOS
// Makes a Finder alias at `aliasPath` that leads to `target`, through the bookmark files that
// the Finder writes for an alias.
bool makeFinderAlias(const QString& target, const QString& aliasPath)
{
    const CFURLRef targetUrl = QUrl::fromLocalFile(target).toCFURL();
    const CFURLRef aliasUrl = QUrl::fromLocalFile(aliasPath).toCFURL();
    const CFDataRef bookmark = CFURLCreateBookmarkData(
        kCFAllocatorDefault, targetUrl, kCFURLBookmarkCreationSuitableForBookmarkFile, nullptr,
        nullptr, nullptr);
    const bool written = bookmark && CFURLWriteBookmarkDataToFile(bookmark, aliasUrl, 0, nullptr);
    if (bookmark)
        CFRelease(bookmark);
    CFRelease(aliasUrl);
    CFRelease(targetUrl);
    return written;
}
#endif

} // namespace

class TestBuchungViaTZ2 : public QObject
{
    Q_OBJECT

private slots:
    void runsTheScriptOncePerRecordInFileOrder()
    {
        Bundle bundle;
        bundle.installRecordingScript();
        const ProbeRun run = bundle.run({writeExport(bundle.path("export.csv"), 20), "Giro"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, "20");

        const QList<QStringList> runs = bundle.recordedRuns();
        QCOMPARE(runs.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(runs[i].size(), 8);
            QCOMPARE(runs[i][7], QStringLiteral("Nr %1").arg(i + 1));
        }
        QCOMPARE(runs[0], (QStringList{"01.01.2024", "01.01.2024", "150", "Giro", "Unbekannt",
                                       "Zahlung", "Käufer 1", "Nr 1"}));
    }

    void valuesArriveUnchangedAndNothingElseRuns_data()
    {
        QTest::addColumn<QStringList>("werte");
        QTest::newRow("blanks and umlauts")
            << QStringList{" a b ", "ÄÖÜ äöü ß", "€", "x", "y", "z", "  ", "Straße"};
        QTest::newRow("empty values keep their places")
            << QStringList{"", "2", "", "4", "", "", "7", ""};
        QTest::newRow("quotes and line breaks")
            << QStringList{"\"", "'", "\"\"''", "a\nb", "\r\n", "\\", "\\\"", "\n"};
        QTest::newRow("shell syntax")
            << QStringList{"$(touch made-by-dollar)", "`touch made-by-backtick`",
                           "; touch made-by-semicolon", "| touch made-by-pipe",
                           "&& touch made-by-and", "$HOME", "*", "> made-by-redirect"};
        QTest::newRow("leading dashes") << QStringList{"-", "--help", "-e", "-n", "--", "-x y",
                                                       "-1", "--werte"};
    }

    void valuesArriveUnchangedAndNothingElseRuns()
    {
        QFETCH(QStringList, werte);
        Bundle bundle;
        bundle.installRecordingScript();
        QTemporaryDir workingDirectory;

        const ProbeRun run = bundle.run(QStringList{"--werte"} + werte, workingDirectory.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(bundle.recordedRuns(), QList<QStringList>{werte});
        QCOMPARE(QDir(workingDirectory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void findsTheScriptFromTheExecutableNotTheWorkingDirectory()
    {
        Bundle bundle;
        bundle.installRecordingScript();
        // A decoy where a search from the working directory would find a script.
        QDir().mkpath(bundle.path("Decoy/MacOS"));
        QDir().mkpath(bundle.path("Decoy/Resources"));
        QFile decoy(bundle.path("Decoy/Resources/buchungViaTZ2.scpt"));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("#!/bin/sh\ntouch \"$RECORD_FILE.decoy\"\n");
        decoy.close();
        decoy.setPermissions(decoy.permissions() | QFileDevice::ExeOwner);

        const ProbeRun run = bundle.run({"--werte", "echt"}, bundle.path("Decoy/MacOS"));
        QCOMPARE(run.err, QString());
        QCOMPARE(bundle.recordedRuns(), QList<QStringList>{{"echt"}});
        QVERIFY(!QFile::exists(bundle.recordFile() + ".decoy"));
    }

    void followsLinkedResourcesAndScript_data()
    {
        QTest::addColumn<bool>("linkFolder");
        QTest::addColumn<bool>("linkScript");
        QTest::newRow("linked Resources folder") << true << false;
        QTest::newRow("linked script file") << false << true;
        QTest::newRow("both linked") << true << true;
    }

    void followsLinkedResourcesAndScript()
    {
        QFETCH(bool, linkFolder);
        QFETCH(bool, linkScript);
        Bundle bundle;
        const QString folder = linkFolder ? bundle.path("Elsewhere/Res") : bundle.resources();
        QDir().mkpath(folder);
        if (linkFolder)
            QVERIFY(QFile::link(folder, bundle.resources()));
        if (linkScript) {
            bundle.installRecordingScript(bundle.path("Scripts/recorder.scpt"));
            QVERIFY(QFile::link(bundle.path("Scripts/recorder.scpt"),
                                folder + "/buchungViaTZ2.scpt"));
        } else {
            bundle.installRecordingScript(folder + "/buchungViaTZ2.scpt");
        }

        const ProbeRun run = bundle.run({"--werte", "über", "Link"});
        QCOMPARE(run.err, QString());
        QCOMPARE(bundle.recordedRuns(), (QList<QStringList>{{"über", "Link"}}));
    }

#ifdef Q_OS_MACOS
    void followsFinderAliases_data() { followsLinkedResourcesAndScript_data(); }

    void followsFinderAliases()
    {
        QFETCH(bool, linkFolder);
        QFETCH(bool, linkScript);
        Bundle bundle;
        const QString folder = linkFolder ? bundle.path("Elsewhere/Res") : bundle.resources();
        QVERIFY(QDir().mkpath(folder));
        if (linkFolder)
            QVERIFY(makeFinderAlias(folder, bundle.resources()));
        const QString script = folder + "/buchungViaTZ2.scpt";
        if (linkScript) {
            bundle.installRecordingScript(bundle.path("Scripts/recorder.scpt"));
            QVERIFY(makeFinderAlias(bundle.path("Scripts/recorder.scpt"), script));
        } else {
            bundle.installRecordingScript(script);
        }
        QCOMPARE(QFileInfo(bundle.resources()).isAlias(), linkFolder);
        QCOMPARE(QFileInfo(script).isAlias(), linkScript);

        const ProbeRun run = bundle.run({"--werte", "über", "Alias"});
        QCOMPARE(run.err, QString());
        QCOMPARE(bundle.recordedRuns(), (QList<QStringList>{{"über", "Alias"}}));
    }
#endif

    void refusesAScriptItCannotRun_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Resources folder")
            << "no-resources"
            << "Das Buchungsskript wurde nicht gefunden: Der Ordner „%1/Resources“ fehlt.";
        QTest::newRow("no script") << "no-script" << "Das Buchungsskript „%1/Resources/"
                                                     "buchungViaTZ2.scpt“ fehlt.";
        QTest::newRow("script not executable")
            << "not-executable"
            << "Das Buchungsskript „%1/Resources/buchungViaTZ2.scpt“ konnte nicht gestartet "
               "werden. Es fehlt die Ausführungsberechtigung.";
    }

    void refusesAScriptItCannotRun()
    {
        QFETCH(QString, layout);
        QFETCH(QString, message);
#ifdef Q_OS_MACOS
        if (layout == u"not-executable")
            QSKIP("On macOS osascript only reads the compiled script, which needs no permission "
                  "to be executed there.");
#endif
        Bundle bundle;
        if (layout == u"no-script")
            QDir().mkpath(bundle.resources());
        if (layout == u"not-executable")
            bundle.installRecordingScript({}, false);

        const ProbeRun run = bundle.run({writeExport(bundle.path("export.csv"), 3), "Giro"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "Die Übergabe brach bei der Buchung aus Zeile 2 ab; davor wurden 0 von 3 Buchungen "
                          "übergeben. " +
                              message.arg(QDir(bundle.contents()).canonicalPath()));
    }

    void aFailingScriptStopsTheSendWhereItFailed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("exit status") << "exit"
                                     << "Das Buchungsskript meldete einen Fehler (Exit-Code 3). "
                                        "Meldung des Skripts:\nSaldora antwortet nicht";
        QTest::newRow("signal") << "signal" << "Das Buchungsskript wurde durch das Signal 9 beendet.";
    }

    void aFailingScriptStopsTheSendWhereItFailed()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
#ifdef Q_OS_MACOS
        if (how == u"signal")
            QSKIP("An AppleScript cannot end its own osascript by a signal; the bridge's report "
                  "of a signal is tested where the script is a program.");
#endif
        Bundle bundle;
        bundle.installRecordingScript();

        const ProbeRun run = bundle.run({writeExport(bundle.path("export.csv"), 5), "Giro"}, {},
                                        {"FAIL_AT_RUN=3", "FAIL_HOW=" + how});
        QCOMPARE(run.exitCode, 1);
        const QString handedOver = "Die Übergabe brach bei der Buchung aus Zeile 4 ab; davor wurden 2 von 5 "
                                   "Buchungen übergeben. ";
#ifdef Q_OS_MACOS
        // osascript ends every failed script with status 1 and words of its own around the error,
        // the script's path among them, so the message may be wrapped anywhere in it.
        QVERIFY2(run.err.startsWith(handedOver + "Das Buchungsskript meldete einen Fehler "
                                                 "(Exit-Code 1). Meldung des Skripts:\n"),
                 qPrintable(run.err));
        QVERIFY2(QString(run.err).replace(u'\n', u' ').contains("Saldora antwortet nicht"),
                 qPrintable(run.err));
#else
        QCOMPARE(run.err, handedOver + reason);
#endif
        const QList<QStringList> runs = bundle.recordedRuns();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[1][7], "Nr 2");
    }

    void aLotOfErrorOutputIsCutToItsEnd()
    {
        Bundle bundle;
        bundle.installRecordingScript();
        const ProbeRun run =
            bundle.run({"--werte", "x"}, {}, {"FAIL_AT_RUN=1", "FAIL_HOW=chatty"});
        QCOMPARE(run.exitCode, 1);
#ifdef Q_OS_MACOS
        QVERIFY2(QString(run.err).replace(u'\n', u' ').contains("Saldora ist beschäftigt"),
                 qPrintable(run.err.right(200)));
#else
        QVERIFY2(run.err.endsWith("Saldora ist beschäftigt"), qPrintable(run.err.right(200)));
#endif
        QVERIFY2(run.err.size() < 5000, qPrintable(QString::number(run.err.size())));
    }

#ifdef BOOKING_STANDIN_PATH
    // The stand-in that the build places in the application bundle when the user gives no
    // booking script.
    void standInJournalsEachBookingAsItCame()
    {
        Bundle bundle;
        QDir().mkpath(bundle.resources());
        QVERIFY(QFile::copy(QStringLiteral(BOOKING_STANDIN_PATH),
                            bundle.resources() + "/buchungViaTZ2.scpt"));
        const QStringList first{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt",
                                "$(touch x); `id`", "Anna \"Nanni\"", "zwei\nZeilen"};
        const QStringList second{"", "", "", "", "", "", "", "-"};
        const QString dataHome = StandIn::journalSetting(bundle.path("daten"));

        QCOMPARE(bundle.run(QStringList{"--werte"} + first, {}, {dataHome}).err, QString());
        QCOMPARE(bundle.run(QStringList{"--werte"} + second, {}, {dataHome}).err, QString());

        QFile journal(StandIn::journalIn(bundle.path("daten")));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        QByteArray expected = "\"datum\",\"datum2\",\"betrag\",\"von_konto\",\"an_konto\","
                              "\"art\",\"name\",\"verwendungszweck\"\n";
        appendCsvRow(expected, first);
        appendCsvRow(expected, second);
        QCOMPARE(journal.readAll(), expected);
        QVERIFY(!QFile::exists(bundle.path("x")));
    }

    void standInRefusesAnotherCountOfValues()
    {
        QTemporaryDir dataHome;
        QProcess standIn;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString setting = StandIn::journalSetting(dataHome.path());
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        standIn.setProcessEnvironment(env);
        const QStringList command =
            StandIn::command(QStringLiteral(BOOKING_STANDIN_PATH), {"1", "2", "3"});
        standIn.start(command.first(), command.mid(1));
        QVERIFY(standIn.waitForFinished());
        QCOMPARE(standIn.exitCode(), 1);
        const QString said = QString::fromUtf8(standIn.readAllStandardError());
#ifdef Q_OS_MACOS
        QVERIFY2(said.contains("buchungViaTZ2: Erwartet werden 8 Werte, übergeben wurden 3."),
                 qPrintable(said));
#else
        QCOMPARE(said, "buchungViaTZ2: Erwartet werden 8 Werte, übergeben wurden 3.\n");
#endif
        QVERIFY(!QFile::exists(StandIn::journalIn(dataHome.path())));
    }
#endif
};

QTEST_GUILESS_MAIN(TestBuchungViaTZ2)
#include "tst_buchungViaTZ2.moc"

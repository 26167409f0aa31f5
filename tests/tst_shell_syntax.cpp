// Values that look like shell commands are only text: from an export they reach the preview
// tool's output and, through the bridge, the stand-in's journal byte for byte, and none of
// them runs. Each would leave a marker file behind if it ran.
#include "ProbeBundle.h"
#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList shellValues(const QString& markerDir)
{
    return {
        "$(touch MARKER)",
        "`touch MARKER`",
        "; touch MARKER",
        "| touch MARKER",
        "&& touch MARKER",
        "|| touch MARKER",
        "> MARKER",
        "${IFS}touch${IFS}MARKER",
        "$(touch " + markerDir + "/MARKER-absolut)",
        "'$(touch MARKER)' \"$(touch MARKER)\" \"\" '' \"",
        "\\$(touch MARKER)\\",
        "zwei\nZeilen; touch MARKER\n",
        "-rf",
        "--help",
        "-",
        "%s%n%x",
        "* ~ $HOME",
    };
}

// The same rule as the program's CSV output, written apart from it: every value in double
// quotes, an inner quote doubled.
QByteArray csvRow(const QStringList& values)
{
    QStringList quoted;
    for (QString value : values)
        quoted.append('"' + value.replace('"', "\"\"") + '"');
    return quoted.join(',').toUtf8() + '\n';
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `setting` (NAME=value), when given, is added to the program's environment.
Run runProgram(const QString& program, const QStringList& arguments,
               const QString& workingDirectory, const QString& setting = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!setting.isEmpty())
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An export whose every text column carries shell syntax, its name included, and the
// records a send of it must hand over, in order.
struct ShellExport
{
    QTemporaryDir dir;
    QString path;
    QString kontoname = "-$(touch MARKER);`touch MARKER`|x&&y";
    QList<QStringList> records;

    ShellExport()
    {
        path = dir.filePath("$(touch MARKER); -x `touch MARKER`.csv");
        QByteArray bytes = "Datum,Brutto,Name,Art,Verwendungszweck\r\n";
        bool ausgehend = false;
        for (const QString& value : shellValues(dir.path())) {
            bytes += csvRow({"1.1.2021", ausgehend ? "-5" : "5", value, value, value});
            records.append({"01.01.2021", "01.01.2021", "500", ausgehend ? kontoname : "Unbekannt",
                            ausgehend ? "Unbekannt" : kontoname, value, value, value});
            ausgehend = !ausgehend;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QByteArray expectedRows() const
    {
        QByteArray rows;
        for (const QStringList& record : records)
            rows += csvRow(record);
        return rows;
    }
};

} // namespace

class TestShellSyntax : public QObject
{
    Q_OBJECT

private slots:
    void previewWritesShellSyntaxAsTextAndRunsNothing()
    {
        ShellExport shellExport;
        QVERIFY(QFile::exists(shellExport.path));
        QTemporaryDir workingDirectory;

        const Run run =
            runProgram(QStringLiteral(VORSCHAU_PATH), {shellExport.path, shellExport.kontoname},
                       workingDirectory.path());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("Buchungen: %1 (davon Gebühren: 0); übersprungen: Memo 0, ohne "
                                "Wirkung auf das Guthaben 0, fremde "
                                "Währung 0; Summe: %2,00 €; Guthabenabgleich: ohne Spalte "
                                "„Guthaben“ nicht möglich; schon übergeben an dieses "
                                "Konto: 0\n")
                     .arg(shellExport.records.size())
                     // 5 in, 5 out, 5 in, ...
                     .arg(5 * (shellExport.records.size() % 2)));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "datum,datum2,betrag,von_konto,an_konto,art,name,verwendungszweck\n" +
                              shellExport.expectedRows());

        QCOMPARE(entries(workingDirectory.path()), QStringList());
        QCOMPARE(entries(shellExport.dir.path()),
                 QStringList{QFileInfo(shellExport.path).fileName()});
    }

#ifdef BOOKING_STANDIN_PATH
    // A whole send through the bridge, from a bundle with the stand-in as its booking script.
    void bridgeJournalsShellSyntaxAsTextAndRunsNothing()
    {
        ShellExport shellExport;
        QTemporaryDir bundle;
        const QString probe = copyIntoBundle(bundle.path(), QStringLiteral(BRIDGE_PROBE_PATH));
        QVERIFY(!probe.isEmpty());
        const QString contents = bundle.filePath("Umbuchar.app/Contents");
        QVERIFY(QDir().mkpath(contents + "/Resources"));
        QVERIFY(QFile::copy(QStringLiteral(BOOKING_STANDIN_PATH),
                            contents + "/Resources/buchungViaTZ2.scpt"));
        QTemporaryDir dataHome;
        QTemporaryDir workingDirectory;

        const Run run =
            runProgram(probe, {shellExport.path, shellExport.kontoname}, workingDirectory.path(),
                       StandIn::journalSetting(dataHome.path()));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray::number(shellExport.records.size()) + '\n');

        QFile journal(StandIn::journalIn(dataHome.path()));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        QCOMPARE(journal.readAll(),
                 "\"datum\",\"datum2\",\"betrag\",\"von_konto\",\"an_konto\",\"art\",\"name\","
                 "\"verwendungszweck\"\n" +
                     shellExport.expectedRows());

        QCOMPARE(entries(workingDirectory.path()), QStringList());
        QCOMPARE(entries(shellExport.dir.path()),
                 QStringList{QFileInfo(shellExport.path).fileName()});
        QCOMPARE(
            entries(dataHome.path()),
            QStringList{
                QDir(dataHome.path()).relativeFilePath(journal.fileName()).section(u'/', 0, 0)});
        QCOMPARE(entries(contents + "/Resources"), QStringList{"buchungViaTZ2.scpt"});
    }
#endif
};

QTEST_GUILESS_MAIN(TestShellSyntax)
#include "tst_shell_syntax.moc"

// Start-up as main() runs it: the file types, the application object, the menu bar before
// the main window, exactly one main window, and the ways to end the application.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "Menue.h"
#include "ProbeBundle.h"
#include "ShellScript.h"
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The windows among the top-level widgets; menus count as top-level widgets in Qt too.
QList<QWidget*> windows()
{
    QList<QWidget*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() != Qt::Popup)
            result.append(widget);
    }
    return result;
}

Fenster1* visibleMainWindow()
{
    for (QWidget* widget : windows()) {
        if (auto* window = qobject_cast<Fenster1*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The probe without a screen, noting what it does in `root`.
void prepareProbe(QProcess& probe, const QTemporaryDir& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("UMBUCHAR_AUFZEICHNUNG", root.path());
    // A record of what was handed over of the probe's own.
    environment.insert("UMBUCHAR_DATENORDNER", root.filePath("daten/Umbuchar"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Puts the probe into a bundle in `root` whose booking script is slow: it notes its process in
// `root`/skript and that of its child in `root`/kind, the booking's date in `root`/gebucht, counts
// its runs in `root`/anzahl when it begins and notes each one that ends in `root`/beendet.
// Each run takes `seconds`, by default longer than the progress window waits before it
// appears; on SIGTERM it runs `onTerm`, by default ending its child and itself. A SIGINT that
// reaches it is noted in `root`/int, and the descriptors it was handed in `root`/fds, as `ls`
// lists its own (the listing's handle on the folder is one of them).
bool prepareSlowSend(const QTemporaryDir& root, int seconds = 2,
                     const QByteArray& onTerm = "kill $pid; exit 143")
{
    const QString bundled = root.filePath("Umbuchar.app/Contents/MacOS/") +
                            QFileInfo(QStringLiteral(STARTPROBE_PATH)).fileName();
    const QString probePath = QFile::exists(bundled)
                                  ? bundled
                                  : copyIntoBundle(root.path(), QStringLiteral(STARTPROBE_PATH));
    const QString resources = root.filePath("Umbuchar.app/Contents/Resources");
    QFile script(resources + "/buchungViaTZ2.scpt");
    if (probePath.isEmpty() || !QDir().mkpath(resources) || !script.open(QIODevice::WriteOnly))
        return false;
    // The run is counted only once the trap is ready: the probe ends the program as soon as it
    // sees the count, and SIGTERM must then find the script ready to end its child and go.
    script.write("#!/bin/sh\n"
                 "dir=\"$UMBUCHAR_AUFZEICHNUNG\"\n"
                 "echo $$ > \"$dir/skript.neu\"; mv \"$dir/skript.neu\" \"$dir/skript\"\n"
                 "echo \"$1\" >> \"$dir/gebucht\"\n"
                 "sleep " +
                 QByteArray::number(seconds) +
                 " & pid=$!\n"
                 "echo $pid >> \"$dir/kind\"\n"
                 "trap '" +
                 onTerm +
                 "' TERM\n"
                 "trap 'echo INT >> \"$dir/int\"' INT\n"
                 "ls /proc/self/fd > \"$dir/fds\"\n"
                 "n=$(( $(cat \"$dir/anzahl\" 2>/dev/null || echo 0) + 1 ))\n"
                 "echo \"$n\" > \"$dir/anzahl\"\n"
                 "wait $pid\n"
                 "echo \"$n\" >> \"$dir/beendet\"\n");
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Starts the probe of the bundle in `root`, in a process group of its own, which sends
// aktuelles-format.csv and ends the program as `how` says once the first run has begun.
// `ohneRootRechte`: under root, without the rights to write where the file permissions forbid
// it (setpriv takes those capabilities away), so that a folder made read-only takes effect.
bool startPreparedSend(const QTemporaryDir& root, QProcess& probe, const QString& how,
                       const QString& ohneRootRechte = {})
{
    prepareProbe(probe, root);
    // A process group of its own, as a terminal gives each program it starts, and none of the
    // descriptors that this test inherited: the script's may then come from the program alone.
    probe.setChildProcessModifier([] {
        ::setpgid(0, 0);
        for (int descriptor = 3; descriptor < 1024; ++descriptor)
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    });
    QStringList command{root.filePath("Umbuchar.app/Contents/MacOS/") +
                            QFileInfo(QStringLiteral(STARTPROBE_PATH)).fileName(),
                        how, QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")};
    if (!ohneRootRechte.isEmpty())
        command =
            QStringList{ohneRootRechte, "--bounding-set=-dac_override,-dac_read_search"} + command;
    probe.start(command.first(), command.mid(1));
    return probe.waitForStarted(30000);
}

bool startSlowSend(const QTemporaryDir& root, QProcess& probe, const QString& how, int seconds = 2,
                   const QByteArray& onTerm = "kill $pid; exit 143")
{
    return prepareSlowSend(root, seconds, onTerm) && startPreparedSend(root, probe, how);
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Whether the process `pid` still runs: one that has ended but was not yet collected by
// whoever inherited it counts as ended.
bool isRunning(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ::kill(pid, 0) == 0;
    const QByteArray fields = stat.readAll();
    const qsizetype afterName = fields.lastIndexOf(')');
    return afterName < 0 || fields.mid(afterName + 2, 1) != "Z";
}

// Starts a send whose script runs far longer than any test waits, notes the script's process
// in `scriptPid` once the run has begun, and kills the program (SIGKILL) while it runs.
void killDuringASlowRun(const QTemporaryDir& root, QProcess& probe, int& scriptPid)
{
    QVERIFY(startSlowSend(root, probe, "signal", 60));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath("anzahl")), 20000);
    QFile pidFile(root.filePath("skript"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    scriptPid = pidFile.readAll().trimmed().toInt();
    QVERIFY(scriptPid > 0);
    QVERIFY(isRunning(scriptPid));

    probe.kill();
    QVERIFY(probe.waitForFinished(30000));
}

} // namespace

class TestStart : public QObject
{
    Q_OBJECT

public:
    // What was there after start-up's steps and before the event loop first ran.
    QList<QWidget*> topLevelBeforeLoop;

private slots:
    void menuBarIsInPlaceBeforeTheMainWindow()
    {
        QCOMPARE(topLevelBeforeLoop.size(), 1);
        QCOMPARE(topLevelBeforeLoop.first(), Menü::shared());
        QVERIFY(!topLevelBeforeLoop.first()->isVisible());
    }

    void exactlyOneMainWindowOpensWithTheSameMenuBar()
    {
        QTRY_VERIFY(visibleMainWindow());
        QList<QWidget*> shown;
        for (QWidget* widget : windows()) {
            if (widget->isVisible())
                shown.append(widget);
        }
        QCOMPARE(shown.size(), 1);
        auto* window = qobject_cast<Fenster1*>(shown.first());
        QVERIFY(window);
        QCOMPARE(Fenster1::shared(), window);
#ifndef Q_OS_MACOS
        QCOMPARE(window->menuWidget(), topLevelBeforeLoop.first());
#endif
        QCOMPARE(Menü::shared(), topLevelBeforeLoop.first());
        QCOMPARE(Menü::shared()->findChildren<QMenu*>().size(), 5);
    }

    void applicationObjectHasVersion100()
    {
        QVERIFY(App::shared());
        QCOMPARE(App::shared(), QCoreApplication::instance());
        QCOMPARE(QCoreApplication::applicationVersion(), "1.0.0");
    }

    void specialAnyIsTheOnlyFileType()
    {
        QCOMPARE(FileTypes::alle().size(), 1);
        const FileType& type = FileTypes::SpecialAny();
        QCOMPARE(FileTypes::alle().first().name, type.name);
        QCOMPARE(type.name, "special/any");
        QCOMPARE(type.extensions, QStringList());
        QCOMPARE(type.macType, "????");
        QCOMPARE(type.macCreator, "????");
        QCOMPARE(type.mimeType, QString());
        QVERIFY(type.imported);
        QCOMPARE(type.conformsTo, QStringList());
        QVERIFY(!type.uniformTypeIdentifier);
        QCOMPARE(registeredFileType("special/any")->nameFilter(), "special/any (*)");
    }

    void endsWithExitCodeZero_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button Ende") << "ende";
        QTest::newRow("Ctrl+Q on the main window") << "tastatur";
        QTest::newRow("quit item of the menu") << "menue";
        QTest::newRow("closing the main window") << "schliessen";
    }

    void endsWithExitCodeZero()
    {
        QFETCH(QString, how);
#ifdef Q_OS_MACOS
        // There the menu bar is never attached to the window: only the native one carries
        // Command-Q, and the offscreen platform the probe runs on makes none.
        if (how == u"tastatur")
            QSKIP("Command-Q lives on the native menu bar, which the offscreen platform lacks.");
#endif
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(STARTPROBE_PATH, {how});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }

    // Ending the program while a booking script runs: the run is stopped, the user reads how
    // far the send got, and then the program ends as asked, with exit code 0. A signal from
    // outside (a logout, `kill`, Ctrl+C in a terminal) takes the same road; it used to end
    // the program at once and leave the script running.
    void endingDuringASendStopsTheSendFirst_data()
    {
        QTest::addColumn<QString>("how");
        // Sent from outside once the script runs; 0: none, below 0: to the process group.
        QTest::addColumn<int>("signal");
        QTest::newRow("button Ende") << "ende" << 0;
        QTest::newRow("Ctrl+Q on the main window") << "tastatur" << 0;
        QTest::newRow("quit item of the menu") << "menue" << 0;
        QTest::newRow("closing the main window") << "schliessen" << 0;
        QTest::newRow("SIGTERM") << "signal" << SIGTERM;
        QTest::newRow("SIGINT") << "signal" << SIGINT;
        QTest::newRow("SIGHUP") << "signal" << SIGHUP;
        // As a terminal sends it: to the program's whole process group, which the script
        // must not be part of, or it would die in the middle of its booking.
        QTest::newRow("Ctrl+C in a terminal") << "signal" << -SIGINT;
    }

    void endingDuringASendStopsTheSendFirst()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QFETCH(QString, how);
        QFETCH(int, signal);
        QTemporaryDir root;
        QProcess probe;
        QVERIFY(startSlowSend(root, probe, how));
        if (signal != 0) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath("anzahl")), 20000);
            const pid_t program = pid_t(probe.processId());
            QCOMPARE(signal > 0 ? ::kill(program, signal) : ::killpg(program, -signal), 0);
        }
        QVERIFY(probe.waitForFinished(60000));
        const QString shown = QString::fromUtf8(probe.readAllStandardOutput());

        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        // The one message, and no confirmation.
        QCOMPARE(shown, "Die Übergabe brach bei der Buchung aus Zeile 2 ab; davor wurden 0 von 4 Buchungen "
                        "übergeben. Das Senden wurde abgebrochen, während das Buchungsskript lief; "
                        "der Lauf wurde beendet. Ob diese Buchung Saldora erreicht hat, ist "
                        "ungewiss; bitte in Saldora nachsehen.\n");
        QVERIFY(!QFile::exists(root.filePath("beendet"))); // the first run was ended part-way
        QFile begun(root.filePath("anzahl"));
        QVERIFY(begun.open(QIODevice::ReadOnly));
        QCOMPARE(begun.readAll(), "1\n"); // and no second one began
        // Ctrl+C in the terminal reached the program alone, which ended the run its own way.
        QVERIFY(!QFile::exists(root.filePath("int")));
        // Standard input, output and error, and nothing of the program's own: not the socket
        // that carries its signals, not the record's database.
        QFile descriptors(root.filePath("fds"));
        QVERIFY(descriptors.open(QIODevice::ReadOnly));
        QCOMPARE(descriptors.readAll(), "0\n1\n2\n3\n");
    }

    // A second signal ends the program at once, without the message, while the first one
    // still waits for a script that ignores SIGTERM; the script is killed all the same.
    void aSecondSignalEndsTheProgramAtOnce()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QTemporaryDir root;
        const LeftBehind child(root.filePath("kind"));
        QProcess probe;
        QVERIFY(startSlowSend(root, probe, "signal", 30, ""));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath("anzahl")), 20000);
        const pid_t program = pid_t(probe.processId());
        QCOMPARE(::kill(program, SIGTERM), 0);
        QTest::qWait(500); // well within the three seconds the script is given
        QCOMPARE(::kill(program, SIGTERM), 0);
        QVERIFY(probe.waitForFinished(30000));

        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput(), QByteArray());
        QFile pidFile(root.filePath("skript"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QVERIFY(!isRunning(pidFile.readAll().trimmed().toInt()));
        QVERIFY(!QFile::exists(root.filePath("beendet")));
    }

    // Outside a send, a signal just ends the program, with 0 and without a word.
    void aSignalOutsideASendEndsTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalOutsideASendEndsTheProgram()
    {
        QFETCH(int, signal);
        QTemporaryDir root;
        QProcess probe;
        prepareProbe(probe, root);
        probe.start(STARTPROBE_PATH, {"signal"});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath("fenster")), 20000);
        QCOMPARE(::kill(pid_t(probe.processId()), signal), 0);
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput(), QByteArray());
    }

    // A program that dies without a chance to end its script (SIGKILL, a crash) takes the
    // script with it; Linux sends the script the signal that the program asked for.
    void aKilledProgramTakesItsScriptAlong()
    {
#ifndef Q_OS_LINUX
        QSKIP("Only Linux ends a child when its parent dies.");
#endif
        QTemporaryDir root;
        const LeftBehind child(root.filePath("kind"));
        const LeftBehind script(root.filePath("skript"));
        QProcess probe;
        int scriptPid = 0;
        killDuringASlowRun(root, probe, scriptPid);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(!isRunning(scriptPid), "the script outlived the program", 10000);
        QVERIFY(!QFile::exists(root.filePath("beendet")));
    }

    // Killed while a script runs (SIGKILL, a crash, a force-quit): the booking was noted as
    // begun before its run, and the next send of the restarted program calls it uncertain and,
    // on Return, hands over the other three alone. It used to know nothing of it and send all
    // four again.
    void aKilledSendLeavesAnUncertainBookingForTheNextOne()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QTemporaryDir root;
        const LeftBehind child(root.filePath("kind"));
        const LeftBehind script(root.filePath("skript"));
        QProcess probe;
        int scriptPid = 0;
        killDuringASlowRun(root, probe, scriptPid);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(scriptPid), 10000);

        QProcess again;
        QVERIFY(prepareSlowSend(root, 0));
        QVERIFY(startPreparedSend(root, again, "durch"));
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        const QString shown = QString::fromUtf8(again.readAllStandardOutput());
        QVERIFY2(shown.startsWith("1 der 4 Buchungen dieser Datei wurde schon an „Girokonto“ "
                                  "übergeben (zuletzt am "),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith("). 1 davon ungewiss – bitte in Saldora nachsehen.\n"
                                "Bestätigung\n"),
                 qPrintable(shown));
        // The killed run's booking once, each of the others once.
        QCOMPARE(linesOf(root.filePath("gebucht")),
                 (QStringList{"03.01.2024", "04.01.2024", "05.01.2024", "06.01.2024"}));
        QCOMPARE(linesOf(root.filePath("beendet")), (QStringList{"2", "3", "4"}));
    }

    // A data folder that cannot be written: the question before the send says so in German,
    // without SQLite's English, and on Return nothing is handed over unrecorded.
    void aFolderThatCannotBeWrittenIsNamedBeforeTheSend()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QString setpriv;
        if (::geteuid() == 0) {
            setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("root writes everywhere, and setpriv is missing to prevent that");
        }
        QTemporaryDir root;
        const LeftBehind child(root.filePath("kind"));
        QVERIFY(prepareSlowSend(root, 0));
        QVERIFY(QDir().mkpath(root.filePath("daten")));
        QVERIFY(QFile::setPermissions(root.filePath("daten"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(root.filePath("daten"), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
        });
        QProcess probe;
        QVERIFY(startPreparedSend(root, probe, "durch", setpriv));
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        const QString pfad = root.filePath("daten/Umbuchar/uebergaben.sqlite");
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()),
                 "Die Aufzeichnung der Übergaben „" + pfad +
                     "“ lässt sich nicht öffnen: Umbuchar darf im Ordner „" +
                     root.filePath("daten/Umbuchar") +
                     "“ nicht schreiben oder die Datei nicht öffnen. Bitte die Zugriffsrechte "
                     "des Ordners und der Datei prüfen. Ohne sie lässt sich nicht sagen, welche "
                     "Buchungen schon übergeben wurden, und dieses Senden wird nicht "
                     "aufgezeichnet. Trotzdem alle senden?\n");
        QVERIFY(!QFile::exists(root.filePath("gebucht")));
    }

    // Two programs send the same export to the same account at once, each answering with
    // Return: each booking goes out once, from one of them, and a program that left bookings
    // to the other says so. Both used to hand over all four.
    void twoProgramsSendingOneExportHandEachBookingOverOnce()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QTemporaryDir root;
        const LeftBehind child(root.filePath("kind"));
        // Runs long enough that the second program, however slow to start, finds the first
        // one in the middle of a run.
        QVERIFY(prepareSlowSend(root, 3));
        QProcess erstes, zweites;
        QVERIFY(startPreparedSend(root, erstes, "durch"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath("gebucht")), 20000);
        QVERIFY(startPreparedSend(root, zweites, "durch"));
        QVERIFY(erstes.waitForFinished(60000));
        QVERIFY(zweites.waitForFinished(60000));
        QCOMPARE(erstes.exitCode(), 0);
        QCOMPARE(zweites.exitCode(), 0);

        QStringList gebucht = linesOf(root.filePath("gebucht"));
        gebucht.sort();
        QCOMPARE(gebucht, (QStringList{"03.01.2024", "04.01.2024", "05.01.2024", "06.01.2024"}));
        const QString ersteSagt = QString::fromUtf8(erstes.readAllStandardOutput());
        const QString zweiteSagt = QString::fromUtf8(zweites.readAllStandardOutput());
        // The second found the first one's booking running when it asked.
        QVERIFY2(zweiteSagt.contains(" davon übergibt gerade ein anderes Umbuchar."),
                 qPrintable(zweiteSagt));
        QVERIFY2((ersteSagt + zweiteSagt)
                     .contains(" hatte ein anderes Umbuchar schon für sich "
                               "aufgezeichnet; "),
                 qPrintable(ersteSagt + "|" + zweiteSagt));
    }
};

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    starte(app);
    TestStart test;
    test.topLevelBeforeLoop = windows();
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"

// Start-up as main() runs it: the file types, the application object, the menu bar before
// the main window, exactly one main window, and the ways to end the application.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "Menue.h"
#include "ProbeBundle.h"
#include "Startup.h"

#include <QMenu>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(Menü::shared()->findChildren<QMenu*>().size(), 4);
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
    // far the send got, and then the program ends as asked, with exit code 0.
    void endingDuringASendStopsTheSendFirst_data() { endsWithExitCodeZero_data(); }

    void endingDuringASendStopsTheSendFirst()
    {
#ifdef Q_OS_MACOS
        QSKIP("The slow booking script here is a shell script; osascript runs scripts on macOS.");
#endif
        QFETCH(QString, how);
        QTemporaryDir root;
        const QString probePath = copyIntoBundle(root.path(), QStringLiteral(STARTPROBE_PATH));
        QVERIFY(!probePath.isEmpty());
        const QString resources = root.filePath("Umbuchar.app/Contents/Resources");
        QVERIFY(QDir().mkpath(resources));
        QFile script(resources + "/buchungViaTZ2.scpt");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Counts its runs when it begins and notes each one that ends; each takes two seconds,
        // longer than the progress window waits before it appears.
        script.write("#!/bin/sh\n"
                     "dir=\"$UMBUCHAR_AUFZEICHNUNG\"\n"
                     "n=$(( $(cat \"$dir/anzahl\" 2>/dev/null || echo 0) + 1 ))\n"
                     "echo \"$n\" > \"$dir/anzahl\"\n"
                     "trap 'kill $pid; exit 143' TERM\n"
                     "sleep 2 & pid=$!\n"
                     "wait $pid\n"
                     "echo \"$n\" >> \"$dir/beendet\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("UMBUCHAR_AUFZEICHNUNG", root.path());
        environment.insert("XDG_DATA_HOME", root.filePath("daten"));
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(probePath, {how, QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")});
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

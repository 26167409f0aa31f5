// umbuchar-startprobe ende|tastatur|menue|schliessen|signal|durch [EXPORTDATEI]
// Starts Umbuchar exactly as main() does, then, once the main window is open, ends it the
// way the argument says: the button "Ende", Ctrl+Q (Command-Q on macOS) on the main window,
// the quit item of the menu, or the window's close button; "signal" leaves the end to a
// signal from outside. Once the window is open, it notes so in $UMBUCHAR_AUFZEICHNUNG/fenster
// (when that is set). With an export file it first
// chooses that file, types "Girokonto" and sends, and ends the program while the booking
// script runs for the first time, before the progress window appears (the script counts its
// runs in $UMBUCHAR_AUFZEICHNUNG/anzahl); "durch" lets the send run to its end and then ends
// the program.
// Every message box is answered at once, as Return would (with its default button), and its
// text printed on standard output.
// The exit code is the application's own; 3 means that nothing ended it within twenty
// seconds, 4 that no main window opened, 5 that the note of the open window failed.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "Menue.h"
#include "Startup.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

Fenster1* openMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Fenster1*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void end(Fenster1* window, const QString& how)
{
    if (how == "ende") {
        QTest::mouseClick(window->btn_quit(), Qt::LeftButton);
    } else if (how == "tastatur") {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return;
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (how == "menue") {
        Menü::shared()->findChild<QAction*>("FileQuit")->trigger();
    } else if (how == "schliessen") {
        window->close();
    }
}

// Plays the user in front of the dialogs: picks `exportFile` in the file dialog, reads every
// message aloud (to standard output) and dismisses it.
void answerDialogs(const QString& exportFile)
{
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        // Typed into the name field, as a user would: selectFile() leaves a field that has the
        // focus alone.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(exportFile);
        static_cast<QDialog*>(files)->accept(); // public in QDialog
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::printf("%s\n", box->text().toUtf8().constData());
        std::fflush(stdout);
        QAbstractButton* answer = box->defaultButton();
        (answer ? answer : box->buttons().first())->click();
    } else if (modal && modal->windowTitle() == u"Bestätigung") {
        std::printf("%s\n", modal->windowTitle().toUtf8().constData());
        std::fflush(stdout);
        modal->accept();
    }
}

int scriptRuns()
{
    QFile count(qEnvironmentVariable("UMBUCHAR_AUFZEICHNUNG") + "/anzahl");
    return count.open(QIODevice::ReadOnly) ? count.readAll().trimmed().toInt() : 0;
}

// Chooses the export, sends, and ends the program once the first script run has begun.
void endWhileSending(Fenster1* window, const QString& how, const QString& exportFile)
{
    auto* dialogs = new QTimer(window);
    QObject::connect(dialogs, &QTimer::timeout, [exportFile] { answerDialogs(exportFile); });
    dialogs->start(20);

    window->ed_Kontoname()->setText("Girokonto");
    QTest::mouseClick(window->btn_datei(), Qt::LeftButton);
    auto* firstRun = new QTimer(window);
    QObject::connect(firstRun, &QTimer::timeout, [=] {
        if (scriptRuns() < 1)
            return;
        firstRun->stop();
        end(window, how);
    });
    if (how != u"durch")
        firstRun->start(10);
    QTest::mouseClick(window->btn_save(), Qt::LeftButton);
    if (how == u"durch")
        QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    starte(app);

    const QString how = app.arguments().value(1);
    const QString exportFile = app.arguments().value(2);
    // Queued after start-up's own step, so the main window is open by then.
    QTimer::singleShot(0, &app, [how, exportFile] {
        Fenster1* window = openMainWindow();
        if (!window) {
            QCoreApplication::exit(4);
            return;
        }
        if (qEnvironmentVariableIsSet("UMBUCHAR_AUFZEICHNUNG")) {
            QFile open(qEnvironmentVariable("UMBUCHAR_AUFZEICHNUNG") + "/fenster");
            if (!open.open(QIODevice::WriteOnly))
                QCoreApplication::exit(5);
        }
        if (exportFile.isEmpty())
            end(window, how);
        else
            endWhileSending(window, how, exportFile);
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

// umbuchar-fensterbild BILD.png [EXPORTDATEI KONTONAME]
// Draws the main window, without a screen, into a PNG file: empty, or with an export chosen
// and an account name typed, and then the list "Buchungen" of that export into a second one.
// The README's pictures are made this way.

#include "Buchungsfenster.h"
#include "Dialogs.h"
#include "Fenster1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>

namespace {

// Answers the file dialog with the file given on the command line; shows nothing.
class ScriptedDialogs : public Dialogs
{
public:
    explicit ScriptedDialogs(QString file) : m_file(std::move(file)) {}

    QString openFile(QWidget*, const QString&, const QString&) override { return m_file; }
    void showMessage(QWidget*, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    void showHelp(QWidget*, const QString&, const QString&) override {}
    void showAbout(QWidget*, const QString&, const QString&) override {}
    void showModally(QDialog&) override {}
    bool askToSend(QWidget*, const QString&) override { return false; }
    bool askToConfirm(QWidget*, const QString&, const QString&) override { return false; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }
    NochEinmal askToSendAgain(QWidget*, const QString&, qsizetype, qsizetype) override
    {
        return NochEinmal::Abbrechen;
    }
    std::unique_ptr<SendProgress> startProgress(QWidget*, std::function<void()>) override
    {
        return nullptr;
    }

private:
    QString m_file;
};

constexpr char usage[] =
    "Aufruf: umbuchar-fensterbild BILD.png [EXPORTDATEI KONTONAME [LISTENBILD.png]]\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString picture = QString::fromLocal8Bit(argv[1]);

    ScriptedDialogs dialogs(argc >= 4 ? QString::fromLocal8Bit(argv[2]) : QString());
    Fenster1 window(dialogs, [](const Buchungssatz&) {});
    window.show();
    // The picture shows what is given here, not the name remembered from the last send.
    window.ed_Kontoname()->clear();
    if (argc >= 4) {
        window.btn_datei_Action();
        window.ed_Kontoname()->setText(QString::fromLocal8Bit(argv[3]));
    }

    if (!window.grab().save(picture, "PNG")) {
        std::fprintf(stderr, "Das Bild %s konnte nicht geschrieben werden.\n", argv[1]);
        return 1;
    }
    // The list "Buchungen" of the same file, for the account given.
    if (argc == 5) {
        window.buchungenZeigen();
        if (!window.buchungsfenster() ||
            !window.buchungsfenster()->grab().save(QString::fromLocal8Bit(argv[4]), "PNG")) {
            std::fprintf(stderr, "Das Bild %s konnte nicht geschrieben werden.\n", argv[4]);
            return 1;
        }
    }
    return 0;
}

#include "QtDialogs.h"

#include "BookingProgress.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The two questions before a send are Qt's own dialog, not the platform's. Since Qt 6.5 a
// message box on macOS can be an NSAlert, which by Apple's documentation gives Return to its
// first button and Escape to a button titled "Cancel"; that "Abbrechen" takes both keys, as
// these questions set it, must not hang on how Qt maps its buttons onto one.
void asQtsOwnDialog([[maybe_unused]] QMessageBox& box)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    box.setOption(QMessageBox::Option::DontUseNativeDialog);
#endif
}

} // namespace

QString QtDialogs::openFile(QWidget* parent, const QString& nameFilter, const QString& folder)
{
    // No caption: Qt gives the dialog its own, translated title.
    return QFileDialog::getOpenFileName(parent, QString(), folder, nameFilter);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& nameFilter, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, QString(), suggested, nameFilter);
}

void QtDialogs::showMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Umbuchar"), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::askToSend(QWidget* parent, const QString& question)
{
    // Handing over is what cannot be undone, so Return and Escape both keep it from happening.
    return askToConfirm(parent, question, QStringLiteral("Senden"));
}

bool QtDialogs::askToConfirm(QWidget* parent, const QString& question, const QString& handlung)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Umbuchar"), question,
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ja = box.addButton(handlung, QMessageBox::AcceptRole);
    QPushButton* abbrechen = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // What it confirms (a send, or a change of what later sends leave out) is done on purpose
    // only: Return and Escape both answer "Abbrechen".
    box.setDefaultButton(abbrechen);
    box.setEscapeButton(abbrechen);
    asQtsOwnDialog(box);
    box.exec();
    return box.clickedButton() == ja;
}

NochEinmal QtDialogs::askToSendAgain(QWidget* parent, const QString& question, qsizetype neue,
                                     qsizetype alle)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Umbuchar"), question,
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* nurNeue = neue > 0
                               ? box.addButton(QStringLiteral("Nur die %1 neuen senden").arg(neue),
                                               QMessageBox::AcceptRole)
                               : nullptr;
    QPushButton* alleSenden =
        box.addButton(QStringLiteral("Alle %1 senden").arg(alle), QMessageBox::DestructiveRole);
    QPushButton* abbrechen = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Sending what went before once more is one button away, but never on a key of its own.
    box.setDefaultButton(nurNeue ? nurNeue : abbrechen);
    box.setEscapeButton(abbrechen);
    asQtsOwnDialog(box);
    box.exec();
    if (nurNeue && box.clickedButton() == nurNeue)
        return NochEinmal::NurNeue;
    return box.clickedButton() == alleSenden ? NochEinmal::Alle : NochEinmal::Abbrechen;
}

void QtDialogs::showHelp(QWidget* parent, const QString& title, const QString& html)
{
    // One guide at a time; it goes with the main window, so it never keeps the program open.
    static QPointer<QDialog> hilfe;
    if (!hilfe) {
        hilfe = new QDialog(parent, Qt::Window);
        hilfe->setObjectName(QStringLiteral("Hilfe"));
        hilfe->setAttribute(Qt::WA_DeleteOnClose);
        auto* text = new QTextBrowser(hilfe);
        text->setObjectName(QStringLiteral("Hilfetext"));
        text->setOpenLinks(false);
        auto* layout = new QVBoxLayout(hilfe);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        hilfe->resize(560, 620);
    }
    hilfe->setWindowTitle(title);
    hilfe->findChild<QTextBrowser*>()->setHtml(html);
    hilfe->show();
    hilfe->raise();
    hilfe->activateWindow();
}

void QtDialogs::showAbout(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtDialogs::showModally(QDialog& window)
{
    window.exec();
}

std::unique_ptr<SendProgress> QtDialogs::startProgress(QWidget* parent,
                                                       std::function<void()> abbrechen)
{
    return std::make_unique<BookingProgress>(parent, std::move(abbrechen));
}

#include "QtDialogs.h"

#include "BookingProgress.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

QString QtDialogs::openFile(QWidget* parent, const QString& nameFilter)
{
    // No caption: Qt gives the dialog its own, translated title.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), nameFilter);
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
    QMessageBox box(QMessageBox::Question, QStringLiteral("Umbuchar"), question,
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* senden = box.addButton(QStringLiteral("Senden"), QMessageBox::AcceptRole);
    QPushButton* abbrechen = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Handing over is what cannot be undone, so Return and Escape both keep it from happening.
    box.setDefaultButton(abbrechen);
    box.setEscapeButton(abbrechen);
    box.exec();
    return box.clickedButton() == senden;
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

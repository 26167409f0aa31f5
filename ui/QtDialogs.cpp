#include "QtDialogs.h"

#include "BookingProgress.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

QString QtDialogs::openFile(QWidget* parent, const QString& nameFilter)
{
    // No caption: Qt gives the dialog its own, translated title.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), nameFilter);
}

void QtDialogs::showMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Umbuchar"), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void QtDialogs::showModally(QDialog& window)
{
    window.exec();
}

std::unique_ptr<SendProgress> QtDialogs::startProgress(QWidget* parent)
{
    return std::make_unique<BookingProgress>(parent);
}

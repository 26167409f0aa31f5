#pragma once

#include "Dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>

// Answers every dialog of the main window at once and keeps what was shown.
class RecordingDialogs : public Dialogs
{
public:
    struct Confirmation
    {
        QString title;
        QString text;
        bool closedByReturn = false;
    };

    QStringList nextFiles;       // the file dialog's answers in turn; "" cancels
    QStringList fileFilters;     // the filter of every file dialog shown
    QStringList shownMessages;
    QList<Confirmation> confirmations;
    qsizetype cancelWhenHandedOver = -1;
    QList<QPair<qsizetype, qsizetype>> progressAsked; // (handed over, total)

    QString openFile(QWidget*, const QString& nameFilter) override
    {
        fileFilters.append(nameFilter);
        return nextFiles.isEmpty() ? QString() : nextFiles.takeFirst();
    }

    void showMessage(QWidget*, const QString& text) override { shownMessages.append(text); }

    // Shows the window as a user would see it and presses Return, which must close it.
    void showModally(QDialog& window) override
    {
        window.show();
        const auto* label = window.findChild<QLabel*>(QStringLiteral("StaticText1"));
        Confirmation shown{window.windowTitle(), label ? label->text() : QString()};
        QTest::keyClick(&window, Qt::Key_Return);
        shown.closedByReturn = !window.isVisible();
        if (window.isVisible())
            window.close();
        confirmations.append(shown);
    }

    std::unique_ptr<SendProgress> startProgress(QWidget*) override
    {
        return std::make_unique<Progress>(*this);
    }

private:
    class Progress : public SendProgress
    {
    public:
        explicit Progress(RecordingDialogs& dialogs) : m_dialogs(dialogs) {}
        bool proceed(qsizetype handedOver, qsizetype total) override
        {
            m_dialogs.progressAsked.append({handedOver, total});
            return handedOver != m_dialogs.cancelWhenHandedOver;
        }

    private:
        RecordingDialogs& m_dialogs;
    };
};

#pragma once

#include "BookingProgress.h"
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

    QStringList nextFiles;   // the file dialog's answers in turn; "" cancels
    QStringList fileFilters; // the filter of every file dialog shown
    QStringList fileFolders; // the folder each file dialog opened in
    QStringList shownMessages;
    QStringList questions;        // every question asked before a send
    bool answerToSend = true;     // the answer to each: "Senden" or "Abbrechen"
    QStringList confirmQuestions; // every question before changing the record, with its button
    bool answerToConfirm = true;
    QStringList questionsAgain; // every question before sending again
    NochEinmal answerToSendAgain = NochEinmal::NurNeue;
    QList<QPair<qsizetype, qsizetype>> offeredAgain; // (new, all) of each
    QList<Confirmation> confirmations;
    QList<QPair<QString, QString>> helpShown;  // (title, text) of each guide shown
    QList<QPair<QString, QString>> aboutShown; // (title, text) of each about box
    qsizetype cancelWhenHandedOver = -1;
    bool realProgress = false; // Qt's progress dialog instead, shown after `progressDelay`
    std::chrono::milliseconds progressDelay{0};
    QList<QPair<qsizetype, qsizetype>> progressAsked; // (handed over, total)

    QString openFile(QWidget*, const QString& nameFilter, const QString& folder) override
    {
        fileFilters.append(nameFilter);
        fileFolders.append(folder);
        return nextFiles.isEmpty() ? QString() : nextFiles.takeFirst();
    }

    QStringList nextSaveFiles; // the save dialog's answers in turn; "" cancels
    QStringList saveSuggested; // what each save dialog proposed

    QString saveFile(QWidget*, const QString&, const QString& suggested) override
    {
        saveSuggested.append(suggested);
        return nextSaveFiles.isEmpty() ? QString() : nextSaveFiles.takeFirst();
    }

    void showMessage(QWidget*, const QString& text) override { shownMessages.append(text); }

    bool askToSend(QWidget*, const QString& question) override
    {
        questions.append(question);
        return answerToSend;
    }

    bool askToConfirm(QWidget*, const QString& question, const QString& handlung) override
    {
        confirmQuestions.append(question + u'|' + handlung);
        return answerToConfirm;
    }

    NochEinmal askToSendAgain(QWidget*, const QString& question, qsizetype neue,
                              qsizetype alle) override
    {
        questionsAgain.append(question);
        offeredAgain.append({neue, alle});
        return answerToSendAgain;
    }

    void showHelp(QWidget*, const QString& title, const QString& html) override
    {
        helpShown.append({title, html});
    }

    void showAbout(QWidget*, const QString& title, const QString& text) override
    {
        aboutShown.append({title, text});
    }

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

    // Presses "Abbrechen" when `cancelWhenHandedOver` bookings are through.
    std::unique_ptr<SendProgress> startProgress(QWidget* parent,
                                                std::function<void()> abbrechen) override
    {
        if (realProgress)
            return std::make_unique<BookingProgress>(parent, std::move(abbrechen), progressDelay);
        return std::make_unique<Progress>(*this, std::move(abbrechen));
    }

private:
    class Progress : public SendProgress
    {
    public:
        Progress(RecordingDialogs& dialogs, std::function<void()> abbrechen)
            : m_dialogs(dialogs), m_abbrechen(std::move(abbrechen))
        {
        }
        bool proceed(qsizetype handedOver, qsizetype total) override
        {
            m_dialogs.progressAsked.append({handedOver, total});
            if (handedOver != m_dialogs.cancelWhenHandedOver)
                return true;
            m_abbrechen();
            return false;
        }

    private:
        RecordingDialogs& m_dialogs;
        std::function<void()> m_abbrechen;
    };
};

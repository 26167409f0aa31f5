/*
 * Declares the Dialogs the program shows to the user. Every question and message runs a modal loop
 * and returns only once it is answered. startProgress instead hands back a progress window that
 * stays as long as the caller holds it.
 */
#pragma once

#include "Dialogs.h"

// The dialogs as the user sees them: Qt's file dialog and message box, a modal event loop,
// and BookingProgress.
class QtDialogs : public Dialogs
{
public:
    QString openFile(QWidget* parent, const QString& nameFilter, const QString& folder) override;
    void showMessage(QWidget* parent, const QString& text) override;
    QString saveFile(QWidget* parent, const QString& nameFilter, const QString& suggested) override;
    // Equals askToConfirm with "Senden". Both are true only when that button is clicked, because
    // Return and Escape answer "Abbrechen".
    bool askToSend(QWidget* parent, const QString& question) override;
    bool askToConfirm(QWidget* parent, const QString& question, const QString& handlung) override;
    // With neue at 0 the "only new" button is left out, and Abbrechen becomes the default.
    NochEinmal askToSendAgain(QWidget* parent, const QString& question, qsizetype neue,
                              qsizetype alle) override;
    // Reuses one window without blocking, replacing its title and text.
    void showHelp(QWidget* parent, const QString& title, const QString& html) override;
    void showAbout(QWidget* parent, const QString& title, const QString& text) override;
    void showModally(QDialog& window) override;
    std::unique_ptr<SendProgress> startProgress(QWidget* parent,
                                                std::function<void()> abbrechen) override;
};

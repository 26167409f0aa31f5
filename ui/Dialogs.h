#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

// Feedback while a send runs: asked before each hand-off whether to go on.
class SendProgress
{
public:
    virtual ~SendProgress() = default;

    // `handedOver` bookings of `total` are through; false stops the send before the next one.
    virtual bool proceed(qsizetype handedOver, qsizetype total) = 0;
};

// The answer to the question before sending bookings again that went out before.
enum class NochEinmal
{
    NurNeue,
    Alle,
    Abbrechen,
};

// Everything the main window shows and waits for. The window never opens a dialog itself, so
// a test can answer each one at once and see what would have been shown.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The open-file dialog with one file-type filter (a Qt name filter), opening in `folder`.
    // Gives the chosen file's absolute path, or the empty text when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& nameFilter, const QString& folder) = 0;

    // The save-file dialog with one file-type filter, proposing `suggested` (a path). Gives the
    // chosen file's absolute path, or the empty text when the user cancels.
    virtual QString saveFile(QWidget* parent, const QString& nameFilter,
                             const QString& suggested) = 0;

    // Every text below is shown as plain text: a file name like "<b>x.csv" stays as it is.

    // A modal message box with `text` and nothing to choose but to dismiss it.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;

    // A modal question before a send, with "Senden" and "Abbrechen"; true for "Senden".
    virtual bool askToSend(QWidget* parent, const QString& question) = 0;

    // A modal question before changing the record of what was handed over, with the button
    // `handlung` (say "Vermerken") and "Abbrechen", which is the default; true for `handlung`.
    virtual bool askToConfirm(QWidget* parent, const QString& question,
                              const QString& handlung) = 0;

    // A modal question before a send of which some bookings were handed over before. With
    // `neue` bookings new it offers "Nur die `neue` neuen senden" (the default, on Return),
    // "Alle `alle` senden" and "Abbrechen" (Escape); with none new only "Alle `alle` senden"
    // and "Abbrechen", which is then also the default.
    virtual NochEinmal askToSendAgain(QWidget* parent, const QString& question, qsizetype neue,
                                      qsizetype alle) = 0;

    // The guide `html` (rich text) in a window of its own titled `title`, which stays open
    // beside the main window; returns at once. Asked again, the open guide comes to the front.
    virtual void showHelp(QWidget* parent, const QString& title, const QString& html) = 0;

    // The modal box "Über Umbuchar" with `text`, returning once it is dismissed.
    virtual void showAbout(QWidget* parent, const QString& title, const QString& text) = 0;

    // Shows `window` modally and returns once it has closed.
    virtual void showModally(QDialog& window) = 0;

    // Feedback for a send that is about to start. `abbrechen` is called at once when the user
    // asks to stop it, also while a booking script is still running.
    virtual std::unique_ptr<SendProgress> startProgress(QWidget* parent,
                                                        std::function<void()> abbrechen) = 0;
};

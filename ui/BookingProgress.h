#pragma once

#include "Dialogs.h"

#include <QProgressDialog>

#include <chrono>
#include <functional>

// A window-modal progress dialog, "Buchung k von n" with "Abbrechen", that appears only when
// a send lasts longer than `delay`, also while the first booking script still runs. The send
// stays on the user-interface thread and waits for each script run in an event loop, so the
// dialog takes its events there; "Abbrechen" calls `abbrechen` at once.
class BookingProgress : public SendProgress
{
public:
    explicit BookingProgress(QWidget* parent, std::function<void()> abbrechen = {},
                             std::chrono::milliseconds delay = std::chrono::seconds(1));

    bool proceed(qsizetype handedOver, qsizetype total) override;

    const QProgressDialog& dialog() const { return m_dialog; }

private:
    QProgressDialog m_dialog;
};

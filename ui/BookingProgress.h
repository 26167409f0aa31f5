#pragma once

#include "Dialogs.h"

#include <QProgressDialog>

#include <chrono>

// A window-modal progress dialog, "Buchung k von n" with "Abbrechen", that appears only when
// a send lasts longer than `delay`. The send stays on the user-interface thread, so the
// dialog takes its events (a click on "Abbrechen" included) between two hand-offs.
class BookingProgress : public SendProgress
{
public:
    explicit BookingProgress(QWidget* parent,
                             std::chrono::milliseconds delay = std::chrono::seconds(1));

    bool proceed(qsizetype handedOver, qsizetype total) override;

    const QProgressDialog& dialog() const { return m_dialog; }

private:
    QProgressDialog m_dialog;
};

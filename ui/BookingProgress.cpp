#include "BookingProgress.h"

#include <QLabel>
#include <QPushButton>

#include <limits>

namespace {

// QProgressDialog counts in int; a longer send is shown on a coarser scale.
int steps(qsizetype count, qsizetype total)
{
    constexpr qsizetype most = std::numeric_limits<int>::max();
    return total <= most ? int(count) : int(count * double(most) / double(total));
}

} // namespace

BookingProgress::BookingProgress(QWidget* parent, std::function<void()> abbrechen,
                                 std::chrono::milliseconds delay)
    : m_dialog(parent)
{
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setWindowTitle(QStringLiteral("Umbuchar"));
    m_dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    // Stopping a send may leave a booking uncertain, so it takes a click or Escape (Qt's
    // shortcut for the cancel button): Return and the space bar, which a user presses to
    // dismiss whatever appears, do nothing here. The button Qt made is kept, since a button
    // set in its place would add a second Escape shortcut, and two on one key fire neither.
    if (auto* abbrechenKnopf = m_dialog.findChild<QPushButton*>()) {
        abbrechenKnopf->setAutoDefault(false);
        abbrechenKnopf->setDefault(false);
        abbrechenKnopf->setFocusPolicy(Qt::NoFocus);
    }
    m_dialog.setMinimumDuration(int(delay.count()));
    // The count stays below the total while asking, so the dialog must not close itself on
    // reaching it; it goes with this object when the send has ended.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    auto* label = new QLabel(&m_dialog);
    label->setTextFormat(Qt::PlainText);
    m_dialog.setLabel(label);
    if (abbrechen)
        QObject::connect(&m_dialog, &QProgressDialog::canceled, &m_dialog, std::move(abbrechen));
}

bool BookingProgress::proceed(qsizetype handedOver, qsizetype total)
{
    m_dialog.setMaximum(steps(total, total));
    m_dialog.setLabelText(QStringLiteral("Buchung %1 von %2").arg(handedOver + 1).arg(total));
    // Measures the time since the first call, shows the dialog once the send looks long,
    // and from then on takes the dialog's events.
    m_dialog.setValue(steps(handedOver, total));
    return !m_dialog.wasCanceled();
}

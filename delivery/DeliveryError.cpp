/*
 * Builds the German messages of delivery errors for a stop before or during the booking script and
 * for a run that took too long. Each message is followed by the script's own message when there is
 * one.
 */
#include "DeliveryError.h"

namespace {

// A limit as a person would say it: "5 Minuten", "1 Sekunde", "0,3 Sekunden".
QString duration(std::chrono::milliseconds limit)
{
    const qint64 ms = limit.count();
    // Whole minutes are used only for a positive multiple of 60000 ms, so 0 ms reads as 0 Sekunden
    // and 90000 ms as 90 Sekunden.
    if (ms > 0 && ms % 60000 == 0)
        return ms == 60000 ? QStringLiteral("1 Minute")
                           : QStringLiteral("%1 Minuten").arg(ms / 60000);
    if (ms == 1000)
        return QStringLiteral("1 Sekunde");
    // Up to six significant digits with a decimal comma, so 300 ms gives 0,3 Sekunden.
    return QStringLiteral("%1 Sekunden")
        .arg(QString::number(double(ms) / 1000.0, 'g', 6).replace(u'.', u','));
}

const QString uncertain = QStringLiteral(
    "Ob diese Buchung Saldora erreicht hat, ist ungewiss; bitte in Saldora nachsehen.");

QString stoppedMessage(BookingStopped::Stand stand)
{
    // Only a stop during the run leaves it open whether the booking arrived.
    if (stand == BookingStopped::Stand::NichtBegonnen)
        return QStringLiteral("Das Senden wurde abgebrochen, bevor diese Buchung an das "
                              "Buchungsskript ging; sie wurde nicht übergeben.");
    return QStringLiteral("Das Senden wurde abgebrochen, während das Buchungsskript lief; der "
                          "Lauf wurde beendet. ") +
           uncertain;
}

} // namespace

QString withScriptMessage(QString message, const QString& skriptMeldung)
{
    if (!skriptMeldung.isEmpty())
        message += QStringLiteral(" Meldung des Skripts:\n") + skriptMeldung;
    return message;
}

BookingStopped::BookingStopped(Stand stand, const QString& skriptMeldung)
    : DeliveryError(withScriptMessage(stoppedMessage(stand), skriptMeldung)), m_stand(stand)
{
}

BookingTimedOut::BookingTimedOut(std::chrono::milliseconds limit, const QString& skriptMeldung)
    : DeliveryError(withScriptMessage(
          QStringLiteral("Das Buchungsskript lief länger als %1 und wurde beendet. ")
                  .arg(duration(limit)) +
              uncertain,
          skriptMeldung))
{
}

#pragma once

#include "Dialogs.h"
#include "Uebergabeprotokoll.h"

#include <QStringList>

#include <optional>

class QWidget;

// What one send asks and notes about bookings handed over before: it opens the record of
// what was handed over, asks before sending again what the record knows, and notes each
// booking right after its hand-off. A record that cannot be opened, read or written never
// stops a send silently: the user is asked, or told at the end.
class SendRecord
{
public:
    explicit SendRecord(const QString& kontoname);

    // The keys of the export's bookings in hand-off order: which to hand over (an empty list
    // for all), or nothing when the user chose not to send.
    std::optional<QList<bool>> waehle(const QStringList& schluessel, Dialogs& dialogs,
                                      QWidget* parent);

    // The booking with this number is about to be handed over, or has been.
    void beginnt(qsizetype nummer) { m_laufend = nummer; }
    void uebergeben(qsizetype nummer);
    // The run of the booking that began last was ended part-way: only Saldora can tell.
    void ungewiss();

    // Why a booking could not be noted, for the message at the end; empty when all were.
    const QString& schreibfehler() const { return m_schreibfehler; }
    // How many of the bookings chosen are to go.
    qsizetype gewaehlt() const { return m_gewaehlt; }

private:
    void vermerken(qsizetype nummer, Uebergabestand stand);

    QString m_kontoname;
    std::optional<Uebergabeprotokoll> m_protokoll;
    QString m_oeffnungsfehler;
    QStringList m_schluessel;
    qsizetype m_laufend = -1;
    qsizetype m_gewaehlt = 0;
    QString m_schreibfehler;
};

// "12 der 19 Buchungen dieser Datei wurden schon an „Girokonto“ übergeben (zuletzt am
// 10.12.2026 um 14:03). 1 davon ungewiss – bitte in Saldora nachsehen."
QString frageNochEinmal(const Vorgeschichte& v, const QString& kontoname);

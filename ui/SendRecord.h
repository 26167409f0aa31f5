#pragma once

#include "Dialogs.h"
#include "Uebergabeprotokoll.h"

#include <QSet>

#include <optional>

class QWidget;

// What one send asks and notes about bookings handed over before: it opens the record of
// what was handed over, asks before sending again what the record knows, notes each booking
// as begun right before its run and as handed over (or uncertain) after it. A booking that
// cannot be noted before its run does not go; a record that cannot be opened or read never
// stops a send silently: the user is asked.
class SendRecord
{
public:
    explicit SendRecord(const QString& kontoname);
    // Takes back the notes of bookings that were noted as begun but never ran.
    ~SendRecord();
    SendRecord(const SendRecord&) = delete;
    SendRecord& operator=(const SendRecord&) = delete;

    // The keys of the export's bookings in hand-off order: which to hand over (an empty list
    // for all), or nothing when the user chose not to send. `angehakt`, where not empty, are
    // the ticks of the list "Buchungen": only ticked bookings go, and only a ticked booking
    // handed over before makes the question before sending again.
    std::optional<QList<bool>> waehle(const QList<Schluessel>& schluessel, Dialogs& dialogs,
                                      QWidget* parent, const QList<bool>& angehakt = {});

    // Notes the bookings with these numbers (a booking, or a booking and its fee) as begun;
    // false when another Umbuchar has them. Throws ProtokollFehler when they cannot be noted.
    bool notieren(const QList<qsizetype>& nummern);
    // The booking with this number is about to be handed over, or has been.
    void beginnt(qsizetype nummer);
    void uebergeben(qsizetype nummer);
    // The run of the booking that began last was ended part-way: only Saldora can tell. Its
    // fee, noted with it and not yet run, is uncertain with it.
    void ungewiss();
    // The run of the booking that began last did not reach Saldora: it failed, or never
    // started.
    void nichtUebergeben();

    // Why a booking handed over could not be noted so, for the message at the end; empty
    // when all were.
    const QString& schreibfehler() const { return m_schreibfehler; }
    // How many bookings handed over could not be noted so and will count as uncertain.
    qsizetype unvermerkt() const { return m_unvermerkt; }
    // How many of the bookings chosen are to go.
    qsizetype gewaehlt() const { return m_gewaehlt; }
    // How many were passed over because another Umbuchar had noted them first.
    qsizetype anderswo() const { return m_anderswo; }

private:
    void vermerken(qsizetype nummer, Uebergabestand stand);
    void zuruecknehmen(qsizetype nummer);

    QString m_kontoname;
    std::optional<Uebergabeprotokoll> m_protokoll;
    QString m_oeffnungsfehler;
    QList<Schluessel> m_schluessel;
    bool m_auchBekannte = false; // the user chose to send those handed over before, too
    QSet<qsizetype> m_notiert;   // noted as begun, not yet run
    qsizetype m_laufend = -1;
    qsizetype m_gewaehlt = 0;
    qsizetype m_anderswo = 0;
    qsizetype m_unvermerkt = 0;
    QString m_schreibfehler;
};

// "12 der 19 Buchungen dieser Datei wurden schon an „Girokonto“ übergeben (zuletzt am
// 10.12.2026 um 14:03). 1 davon ungewiss – bitte in Saldora nachsehen."
QString frageNochEinmal(const Vorgeschichte& v, const QString& kontoname);

#pragma once

#include "Buchungssatz.h"
#include "Buchungsschluessel.h"
#include "ExportRefused.h"
#include "Uebergabegrenzen.h"
#include "Uebersicht.h"
#include "UmbucharError.h"
#include "Zeilenspeicher.h"

#include <functional>

// A hand-off failed part-way; the records handed over before it stay handed over.
class SendAborted : public UmbucharError
{
public:
    enum class Anlass
    {
        Lauf,        // the delivery of the booking failed
        Aufzeichnung // the booking could not be noted before it, and did not go
    };

    // `gebuehr`: the booking that failed is the fee booking of the row, not its own;
    // `mitGebuehr`: the row's fee booking failed with it, as one.
    SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, bool gebuehr,
                const QString& grund, Anlass anlass = Anlass::Lauf, bool mitGebuehr = false);
    qsizetype uebergeben() const { return m_uebergeben; }
    qint64 zeile() const { return m_zeile; }
    bool gebuehr() const { return m_gebuehr; }

private:
    qsizetype m_uebergeben;
    qint64 m_zeile;
    bool m_gebuehr;
};

// Asked before the bookings of each row with the count handed over so far and the count in
// all; returning false ends the run there. A row's fee booking follows its booking without
// asking: a send stopped between the two would leave the account off by the fee.
using ShouldContinue = std::function<bool(qsizetype uebergeben, qsizetype gesamt)>;

// Which of the bookings go out, chosen once the user agreed to the send: `waehle` learns the
// keys of every booking in hand-off order (see Buchungsschluessel.h) and answers, for each,
// whether it is handed over (an empty answer hands over all). For a record of what was handed
// over, the others learn the numbers of bookings (their places in that list): `notieren`,
// right before the runs of a row, those of its chosen bookings (a booking, or a booking and
// its fee, noted as one); it answers false to pass over them, and what it throws stops the
// send before them. `beginnt` and `uebergeben` are told a booking's number right before its
// hand-off and right after it succeeded.
struct Auswahl
{
    std::function<QList<bool>(const QList<Schluessel>& schluessel)> waehle;
    std::function<void(qsizetype nummer)> beginnt;
    std::function<void(qsizetype nummer)> uebergeben;
    std::function<bool(const QList<qsizetype>& nummern)> notieren;
};

// Turns the data records of the store into bookings (see Buchungsregeln.h for which and how)
// and hands each to `lieferung`, one after another in file order, a fee booking right after
// the booking of its row. The whole store is checked before the first hand-off, the values
// of every booking against what one script run can carry (`grenzen`) included, so a refused
// export hands over nothing. Then `nachfrage`, if given, learns what the send will do and
// may stop it, and `auswahl`, if given, may pass over bookings. Counts and lines in `weiter`
// and SendAborted include the fee bookings (of those chosen); a fee booking's line is its
// row's. Returns the number of bookings handed over.
qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter = {},
                           const Nachfrage& nachfrage = {},
                           const Uebergabegrenzen& grenzen = uebergabegrenzen(),
                           const Auswahl& auswahl = {});

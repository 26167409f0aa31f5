#pragma once

#include "Befunde.h"
#include "Buchungsregeln.h"
#include "Buchungssatz.h"
#include "Buchungsschluessel.h"
#include "RecordCutter.h"
#include "Uebergabegrenzen.h"
#include "Uebersicht.h"
#include "UmbucharError.h"
#include "Zeilenspeicher.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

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

// How a row stands against PayPal's euro balance.
enum class Pruefmarke : quint8
{
    Stimmt,        // the balance moves at it as the row books
    Bruch,         // it does not: the row is a break of the balance chain
    NichtPruefbar, // no balance follows it (no column, a foreign currency, no readable
                   // balance or time), or the export's balance cannot be followed at all
};

// What a data row says, as text for showing it: made when asked, never kept.
struct Planfakten
{
    qint64 zeile = 0; // the file line where the row begins
    QString datum;    // dd.mm.yyyy
    QString uhrzeit;  // as the file writes it; empty where it writes none
    QString art;      // of a booked row, what is booked (a folded row: the foreign row's)
    QString name;     // the same
    QString verwendungszweck;
    Betragswert betrag;                 // Brutto, signed
    QString waehrung;                   // "€" for euros, else as the file names it
    std::optional<Betragswert> gebuehr; // the fee booked after it, where it books one
};

// What a send of the export would do, row by row, known before the first hand-off: per data
// row its facts (read from the line store when asked), its verdict (booked, or why not), how
// PayPal's balance follows it, and its key for the record; and the overview. The preview
// prints it, the list shows it, the send hands it over. Building it checks the whole export
// as the send does and throws what the send would (ExportRefused, UmbucharError); so a plan
// that exists can be handed over.
//
// It keeps for each data row four bytes (where it lies in the store) and the one byte of the
// check's findings, and the places where the balance breaks; the store must outlive it.
class Buchungsplan
{
public:
    Buchungsplan(const QString& kontoname, const Zeilenspeicher& store,
                 const Uebergabegrenzen& grenzen = uebergabegrenzen());

    const QString& kontoname() const { return m_kontoname; }
    const Uebersicht& uebersicht() const { return m_befunde.uebersicht; }

    // The data rows, in file order; blank records are none.
    qsizetype zeilen() const { return m_saetze.size(); }
    // The store's record of data row `zeile`.
    qsizetype satz(qsizetype zeile) const { return m_saetze.at(zeile); }
    qint64 dateizeile(qsizetype zeile) const { return m_cutter.line(satz(zeile)); }

    Zeilenbefund befund(qsizetype zeile) const;
    bool gebucht(qsizetype zeile) const { return m_befunde.hat(satz(zeile), Gebucht); }
    bool mitGebuehr(qsizetype zeile) const { return m_befunde.hat(satz(zeile), MitGebuehr); }
    Pruefmarke marke(qsizetype zeile) const;
    // The mark as a user reads it: "✓", the break's sentence, or "nicht prüfbar".
    QString pruefung(qsizetype zeile) const;
    // The number of data row `zeile`'s booking in hand-off order (its fee's is the next one);
    // -1 for a row that books nothing. Counts through the rows before it.
    qsizetype buchungsnummer(qsizetype zeile) const;

    // The row's facts, read from the store now.
    Planfakten fakten(qsizetype zeile) const;

    // The keys of all bookings in hand-off order, a fee's right after its booking's.
    QList<Schluessel> schluessel() const;

    // Hands the chosen bookings (see Auswahl) to `lieferung` one after another in file order,
    // a fee booking right after the booking of its row; counts and lines in `weiter` and
    // SendAborted include the fee bookings (of those chosen), and a fee booking's line is its
    // row's. Returns the number of bookings handed over.
    qsizetype uebergib(const Lieferung& lieferung, const ShouldContinue& weiter = {},
                       const Auswahl& auswahl = {}) const;

private:
    QString m_kontoname;
    // Cutting a record is reading it: the cutter only keeps its buffers from row to row.
    mutable RecordCutter m_cutter;
    Befunde m_befunde;
    QList<quint32> m_saetze;
};

// What the preview writes for a plan: the title line, then each booking as a CSV row (see
// CsvRow.h), handed to `schreiben` in blocks of about a megabyte, so that no export needs its
// whole text in memory at once. Throws what `schreiben` throws.
void schreibeVorschau(const Buchungsplan& plan,
                      const std::function<void(const QByteArray& block)>& schreiben);

#pragma once

#include "UmbucharError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// The record cannot be opened, read or written; the message says why and what to do.
class ProtokollFehler : public UmbucharError
{
public:
    using UmbucharError::UmbucharError;
};

// How far a booking got, as the record knows it.
enum class Uebergabestand : quint8
{
    Neu,        // not recorded for that account
    Uebergeben, // its script run returned 0
    Ungewiss,   // its run was stopped while it ran: only Saldora can tell
};

// What the record knows of the bookings of one export for one account.
struct Vorgeschichte
{
    QList<Uebergabestand> stand; // one per key, in the keys' order
    QDateTime zuletzt;           // the latest recording among them, local time; null if none

    qsizetype anzahl(Uebergabestand s) const { return stand.count(s); }
};

// The record of what was handed over: one SQLite file, one row per account and booking key
// (see conversion/Buchungsschluessel.h), written right after each hand-off in a transaction
// of its own, in WAL mode so that a second instance (or the preview) can read and write
// beside it. Its schema:
//
//   CREATE TABLE uebergaben (
//       konto      TEXT NOT NULL,
//       schluessel TEXT NOT NULL,
//       stand      TEXT NOT NULL CHECK (stand IN ('uebergeben', 'ungewiss')),
//       zeitpunkt  TEXT NOT NULL, -- UTC, ISO 8601
//       PRIMARY KEY (konto, schluessel))
class Uebergabeprotokoll
{
public:
    enum class Zugriff
    {
        Schreiben, // makes the file and its folder where they are missing
        NurLesen,  // never writes; a missing file is an empty record
    };

    // Opens the record at `pfad`; throws ProtokollFehler where it cannot be opened or is not
    // a record of Umbuchar's (a damaged file, say).
    explicit Uebergabeprotokoll(const QString& pfad, Zugriff zugriff = Zugriff::Schreiben);
    ~Uebergabeprotokoll();
    Uebergabeprotokoll(const Uebergabeprotokoll&) = delete;
    Uebergabeprotokoll& operator=(const Uebergabeprotokoll&) = delete;

    // Where the program keeps its record: uebergaben.sqlite in datenordner().
    static QString standardPfad();

    // What the record knows of these keys for that account.
    Vorgeschichte nachschlagen(const QString& konto, const QStringList& schluessel) const;

    // Notes a booking's state now; a later note of the same booking replaces an earlier one.
    void vermerken(const QString& konto, const QString& schluessel, Uebergabestand stand);

private:
    void oeffnen(Zugriff zugriff);
    [[noreturn]] void fehler(const QString& was) const;

    QString m_pfad;
    sqlite3* m_db = nullptr;
};

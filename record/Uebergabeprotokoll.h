#pragma once

#include "Buchungsschluessel.h"
#include "UmbucharError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

struct sqlite3;
struct sqlite3_stmt;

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
    Ungewiss,   // its run began and did not end cleanly, or its program died: only Saldora
                // can tell
    Laufend,    // noted as begun by another Umbuchar that still runs
};

// What the record knows of the bookings of one export for one account.
struct Vorgeschichte
{
    QList<Uebergabestand> stand; // one per key, in the keys' order
    QDateTime zuletzt;           // the latest recording among them, local time; null if none
    // The day each was last recorded, local time, in the keys' order; a null date for a new
    // one. Only given when asked for (nachschlagen's `mitTagen`).
    QList<QDate> tage;

    qsizetype anzahl(Uebergabestand s) const { return stand.count(s); }
};

// What noting a booking as begun came to.
enum class Anspruch
{
    Notiert,         // noted as begun by this program: it may go
    SchonBekannt,    // handed over or uncertain meanwhile, and only new ones were to go
    AnderesUmbuchar, // another Umbuchar that still runs has noted it as begun
};

// The record of what was handed over: one SQLite file, one row per account and booking key
// (see conversion/Buchungsschluessel.h), in WAL mode so that a second instance (or the
// preview) can read and write beside it. A booking is noted before its run as begun, with the
// id of the process that runs it, in a transaction of its own that takes the write lock at
// once (BEGIN IMMEDIATE): of two programs that send it, only one notes it. After the run it
// is handed over, or uncertain when the run was ended part-way; a booking still begun whose
// process no longer runs was left by a program that died during its run, and is uncertain.
// Its schema:
//
//   CREATE TABLE uebergaben (
//       konto      TEXT NOT NULL, -- trimmed, without case (see kontoschluessel)
//       schluessel TEXT NOT NULL,
//       stand      TEXT NOT NULL CHECK (stand IN ('begonnen', 'uebergeben', 'ungewiss')),
//       zeitpunkt  TEXT NOT NULL, -- UTC, ISO 8601
//       prozess    INTEGER,       -- the process that runs it now; NULL when none does
//       PRIMARY KEY (konto, schluessel))
class Uebergabeprotokoll
{
public:
    enum class Zugriff
    {
        Schreiben, // makes the file and its folder where they are missing
        NurLesen,  // never writes; a missing file is an empty record
    };

    // How long a write waits for another program that holds the record.
    static constexpr std::chrono::milliseconds wartezeit = std::chrono::seconds(5);

    // Opens the record at `pfad`; throws ProtokollFehler where it cannot be opened or is not
    // a record of Umbuchar's (a damaged file, say).
    explicit Uebergabeprotokoll(const QString& pfad, Zugriff zugriff = Zugriff::Schreiben);
    ~Uebergabeprotokoll();
    Uebergabeprotokoll(const Uebergabeprotokoll&) = delete;
    Uebergabeprotokoll& operator=(const Uebergabeprotokoll&) = delete;

    // Where the program keeps its record: uebergaben.sqlite in datenordner().
    static QString standardPfad();

    // What the record knows of these bookings for that account, under either of their keys.
    // With `mitTagen`, also the day of each.
    Vorgeschichte nachschlagen(const QString& konto, const QList<Schluessel>& schluessel,
                               bool mitTagen = false) const;
    Vorgeschichte nachschlagen(const QString& konto, const QStringList& schluessel) const;

    // Notes the bookings as begun by this process, as one, unless another running program
    // has, or (without `auchBekannte`) one of them is known already.
    Anspruch beginnen(const QString& konto, const QList<Schluessel>& buchungen, bool auchBekannte);
    // Notes a booking's state after its run; a booking handed over before stays handed over.
    void vermerken(const QString& konto, const QString& schluessel, Uebergabestand stand);
    // Notes bookings as handed over that went to the account otherwise (typed by hand in
    // Saldora, or sent before there was a record), all or none.
    void alsUebergebenVermerken(const QString& konto, const QStringList& schluessel);
    // Takes back what the record knows of bookings, all or none; a booking noted as begun by
    // a send that runs keeps its note.
    void vermerkEntfernen(const QString& konto, const QStringList& schluessel);
    // Takes back the note of a booking begun by this process whose run did not reach Saldora.
    void zuruecknehmen(const QString& konto, const QString& schluessel);

    // The SQLite connection, for tests that look at its settings.
    sqlite3* verbindung() const { return m_db; }

private:
    void oeffnen(Zugriff zugriff);
    void umstellen();
    QStringList konten(const QString& konto) const;
    struct Befund;
    Befund befund(const QStringList& konten, const QString& key, QString* zuletzt) const;
    Uebergabestand stand(const QStringList& konten, const Schluessel& s, QString* zuletzt) const;
    [[noreturn]] void fehler(const QString& was) const;

    QString m_pfad;
    sqlite3* m_db = nullptr;
    mutable sqlite3_stmt* m_frage = nullptr;
    bool m_mitProzess = true; // false for a file written before the column was there
};

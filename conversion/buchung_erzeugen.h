#pragma once

#include "Buchungssatz.h"
#include "UmbucharError.h"
#include "Zeilenspeicher.h"

#include <functional>

// The export cannot be booked as it stands; nothing has been handed over.
class ExportRefused : public UmbucharError
{
public:
    ExportRefused(qint64 zeile, const QString& problem);
    qint64 zeile() const { return m_zeile; }

private:
    qint64 m_zeile;
};

// A hand-off failed part-way; the records handed over before it stay handed over.
class SendAborted : public UmbucharError
{
public:
    SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, const QString& grund);
    qsizetype uebergeben() const { return m_uebergeben; }
    qint64 zeile() const { return m_zeile; }

private:
    qsizetype m_uebergeben;
    qint64 m_zeile;
};

// Asked before each hand-off with the count handed over so far and the count in all;
// returning false ends the run there.
using ShouldContinue = std::function<bool(qsizetype uebergeben, qsizetype gesamt)>;

// Turns every data record of the store into one Buchungssatz and hands it to `lieferung`,
// one after another in file order. The whole store is checked before the first hand-off,
// so a refused export hands over nothing. Blank records are skipped. Returns the number
// of records handed over.
qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter = {});

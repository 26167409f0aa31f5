#pragma once

#include "Guthabenkette.h"
#include "Uebersicht.h"

#include <QByteArray>
#include <QHash>

// What the check of an export learns of each data record, one byte per record, for the
// hand-off to act on without reading the rules' columns again.
enum Merkmal : quint8
{
    Gebucht = 1,      // a booking goes out for it
    MitGebuehr = 2,   // and a fee booking after that
    MitBezug = 4,     // it names a related code
    Gefaltet = 8,     // its booking takes name, type and purpose of a foreign-currency row
    GenauPruefen = 16, // its values may not fit into a script run, or hold a NUL
    // Why a row that goes out for nothing goes out for nothing, in the two bits above: see
    // Befunde::grund. A data row with none of them and without Gebucht is blank.
    GrundMemo = 32,
    GrundFremdeWaehrung = 64,
    GrundOhneWirkung = 96,
    GrundMaske = 96,
    InKette = 128 // PayPal's euro balance follows it: the balance chain took it as a step
};

// The outcome of the check: what each record becomes, and what the send will do.
struct Befunde
{
    // A Merkmal set for each record up to the last one that has any; the records after it,
    // such as a file's trailing empty lines, take no memory.
    QByteArray merkmale;
    QHash<qsizetype, qsizetype> herkunft; // a folded row, and the foreign row it books as
    // Every place where the balance does not move as the rules book the row, by record; the
    // overview names only the first of them.
    QList<Kettenbruch> brueche;
    Uebersicht uebersicht;

    bool hat(qsizetype i, Merkmal merkmal) const
    {
        return i < merkmale.size() && (quint8(merkmale.at(i)) & merkmal) != 0;
    }
    // Sets the Merkmale of record i to `alle`.
    void merke(qsizetype i, quint8 alle)
    {
        if (i >= merkmale.size())
            merkmale.resize(i + 1, '\0');
        merkmale[i] = char(alle);
    }
    void setze(qsizetype i, quint8 gesetzt)
    {
        merkmale[i] = char(quint8(merkmale.at(i)) | gesetzt);
    }
    void loesche(qsizetype i, quint8 weg) { merkmale[i] = char(quint8(merkmale.at(i)) & ~weg); }
    // The reason bits of record i: 0 for a booked or blank row, else GrundMemo,
    // GrundFremdeWaehrung or GrundOhneWirkung.
    quint8 grund(qsizetype i) const
    {
        return i < merkmale.size() ? quint8(quint8(merkmale.at(i)) & GrundMaske) : 0;
    }
};

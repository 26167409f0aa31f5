#pragma once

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
    GenauPruefen = 16 // its values may not fit into a script run, or hold a NUL
};

// The outcome of the check: what each record becomes, and what the send will do.
struct Befunde
{
    QByteArray merkmale;                  // a Merkmal set for each record
    QHash<qsizetype, qsizetype> herkunft; // a folded row, and the foreign row it books as
    Uebersicht uebersicht;

    bool hat(qsizetype i, Merkmal merkmal) const { return quint8(merkmale.at(i)) & merkmal; }
    void setze(qsizetype i, quint8 gesetzt)
    {
        merkmale[i] = char(quint8(merkmale.at(i)) | gesetzt);
    }
    void loesche(qsizetype i, quint8 weg) { merkmale[i] = char(quint8(merkmale.at(i)) & ~weg); }
};

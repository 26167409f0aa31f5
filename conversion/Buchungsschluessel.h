#pragma once

#include "Befunde.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordCutter;

// Which booking of PayPal's a handed-over booking is, the same in every export that lists it,
// so that a record of what was handed over knows it again in the next export (one that
// overlaps this one, this one sent again, or this one after a spreadsheet saved it anew).
struct Schluessel
{
    QString schluessel; // the key noted for it
    QString auchAls;    // another key it may have been noted under; empty where none
    // For a row whose code repeats: the keys that earlier versions gave the rows of that code,
    // in whatever order their file had them ("T:code", "T:code#2", …). Found all, all of them
    // went; found some, nobody can say which of the rows those were.
    QStringList gruppe;
};

// The keys per booked record in hand-off order, its fee booking right after it:
// - a transaction code that stands on no other booked row: "T:" and the code (also found as
//   the key below with "#1", which a file that held the code twice gave it);
// - a code that repeats: "T:", the code, "|" and the row's facts below, with how often this
//   code and these facts occur among the booked rows; so no key depends on the file's order;
// - no code: "Z:" and the row's facts, with how often they occur among the booked rows
//   ("#1" for the first), so that two genuine identical rows stay two;
// - a fee booking: its row's key and ":Gebühr".
// The facts are those that survive a spreadsheet's re-save: the date, the time to the minute
// (a re-save drops the seconds), Brutto in hundredths ("-79,9" is "-79,90"), the name in
// Unicode's composed form with white space trimmed and runs of it made one blank, and the
// type trimmed. Besides, a row without a code is also found under the key that earlier
// versions gave it (to the second, the name only trimmed).
QList<Schluessel> buchungsschluessel(RecordCutter& cutter, const Befunde& befunde);

// The account as the record keys it: a blank typed before or after the name, or another case
// of its letters, names the same account of Saldora.
QString kontoschluessel(const QString& kontoname);

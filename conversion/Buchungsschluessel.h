#pragma once

#include "Befunde.h"

#include <QStringList>

class RecordCutter;

// Which booking of PayPal's a handed-over booking is, the same in every export that lists it,
// so that a record of what was handed over knows it again in the next export (one that
// overlaps this one, or this one sent again). Per booked record in hand-off order, its fee
// booking right after it:
// - where the row has a transaction code: "T:" and the code; a code that stands on an
//   earlier booked row as well gets "#2", "#3", …;
// - otherwise "Z:" and the row's date, time, Brutto in hundredths, name and type, with how
//   often that combination has occurred among the booked rows so far ("#1" for the first),
//   so that two genuine identical rows stay two;
// - a fee booking: its row's key and ":Gebühr".
QStringList buchungsschluessel(RecordCutter& cutter, const Befunde& befunde);

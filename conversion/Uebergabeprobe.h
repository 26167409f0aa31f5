#pragma once

#include "Befunde.h"
#include "Uebergabegrenzen.h"

#include <QString>

class Satzbau;
class RecordCutter;

// Refuses an account name that no script run can carry: one with a NUL, or too long for
// even the shortest booking.
void requireKontonameFits(const QString& kontoname, const Uebergabegrenzen& grenzen);

// Up to this many UTF-16 units a record's values fit into a run whatever they hold: each
// unit becomes at most three bytes, and what the record does not give (the account twice,
// the constants, the NULs and pointers) stays below the rest.
qsizetype immerPassend(const QString& kontoname, const Uebergabegrenzen& grenzen);

// Builds every booking that could exceed what a script run carries, or hold a NUL, as it
// will go out, and refuses the export with the line of the first that does not fit.
void requireEveryBookingFits(Satzbau& satzbau, const Befunde& befunde, const RecordCutter& cutter,
                             const Uebergabegrenzen& grenzen);

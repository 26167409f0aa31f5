#pragma once

#include "Buchungsplan.h"
#include "Buchungssatz.h"
#include "Buchungsschluessel.h"
#include "ExportRefused.h"
#include "Uebergabegrenzen.h"
#include "Uebersicht.h"
#include "UmbucharError.h"
#include "Zeilenspeicher.h"

// The short road: the plan of the store (see Buchungsplan.h), the question, the hand-off.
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

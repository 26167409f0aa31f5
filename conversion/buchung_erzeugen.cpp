#include "buchung_erzeugen.h"

qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter,
                           const Nachfrage& nachfrage, const Uebergabegrenzen& grenzen,
                           const Auswahl& auswahl)
{
    const Buchungsplan plan(kontoname, store, grenzen);
    if (nachfrage && !nachfrage(plan.uebersicht()))
        return 0;
    return plan.uebergib(lieferung, weiter, auswahl);
}

#include "buchung_erzeugen.h"

#include "Exportpruefung.h"
#include "Fields.h"
#include "RecordCutter.h"
#include "Satzbau.h"
#include "Spaltenindex.h"
#include "Uebergabeprobe.h"

namespace {

RecordCutter cutterFor(const Zeilenspeicher& store)
{
    if (store.istLeer())
        throw UmbucharError(
            QStringLiteral("Es ist keine Exportdatei geladen. Bitte die Datei erneut auswählen."));
    if (store.anfuehrungOffen(0))
        throw ExportRefused(store.dateizeile(0), QStringLiteral("Ein Anführungszeichen wird bis "
                                                                "zum Ende der Datei nicht "
                                                                "geschlossen."));
    const Satz header = store.satz(0);
    const char separator = separatorOf(header.bytes);
    return RecordCutter(store, separator, findColumns(header, separator));
}

// Hands the booked records over one after another, a row's fee booking right after its
// booking, and asks `weiter` before each row.
qsizetype handOver(Satzbau& satzbau, const Befunde& befunde, const RecordCutter& cutter,
                   const Lieferung& lieferung, const ShouldContinue& weiter)
{
    const qsizetype gesamt = befunde.uebersicht.buchungen;
    qsizetype uebergeben = 0;
    const auto one = [&](qsizetype i, const Buchungssatz& satz, bool gebuehr) {
        try {
            lieferung(satz);
        } catch (const UmbucharError& failure) {
            throw SendAborted(uebergeben, gesamt, cutter.line(i), gebuehr, failure.message());
        }
        ++uebergeben;
    };
    for (qsizetype i = 1; i < befunde.merkmale.size(); ++i) {
        if (!befunde.hat(i, Gebucht))
            continue;
        if (weiter && !weiter(uebergeben, gesamt))
            break;
        one(i, satzbau.build(i), false);
        if (befunde.hat(i, MitGebuehr))
            one(i, satzbau.buildFee(i), true);
    }
    return uebergeben;
}

} // namespace

SendAborted::SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, bool gebuehr,
                         const QString& grund)
    : UmbucharError(QStringLiteral("Die Übergabe brach bei %1 ab; davor wurden %2 von %3 "
                                   "Buchungen übergeben. %4")
                        .arg(gebuehr ? QStringLiteral("der Gebühr zu Zeile %1").arg(zeile)
                                     : QStringLiteral("der Buchung aus Zeile %1").arg(zeile))
                        .arg(uebergeben)
                        .arg(gesamt)
                        .arg(grund)),
      m_uebergeben(uebergeben), m_zeile(zeile), m_gebuehr(gebuehr)
{
}

qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter,
                           const Nachfrage& nachfrage, const Uebergabegrenzen& grenzen)
{
    requireKontonameFits(kontoname, grenzen);
    RecordCutter cutter = cutterFor(store);
    const Befunde befunde = pruefeExport(cutter, store, immerPassend(kontoname, grenzen));
    Satzbau satzbau(kontoname, cutter, befunde);
    requireEveryBookingFits(satzbau, befunde, cutter, grenzen);
    if (nachfrage && !nachfrage(befunde.uebersicht))
        return 0;
    return handOver(satzbau, befunde, cutter, lieferung, weiter);
}

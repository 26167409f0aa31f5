#include "Zeilenfakten.h"

#include "Buchungsregeln.h"
#include "Datum.h"
#include "ExportRefused.h"
#include "RecordCutter.h"
#include "Trim.h"
#include "VisibleText.h"

namespace {

[[noreturn]] void refuseDate(const RecordCutter& cutter, qsizetype i, QStringView value)
{
    if (value.trimmed().isEmpty())
        throw ExportRefused(cutter.line(i), QStringLiteral("Das Datum fehlt."));
    throw ExportRefused(cutter.line(i),
                        QStringLiteral("%1 ist kein gültiges Datum.").arg(quotedValue(value)));
}

[[noreturn]] void refuseAmount(const RecordCutter& cutter, qsizetype i, QStringView value)
{
    if (value.trimmed().isEmpty())
        throw ExportRefused(cutter.line(i), QStringLiteral("Der Betrag fehlt."));
    throw ExportRefused(cutter.line(i),
                        QStringLiteral("%1 ist kein gültiger Betrag.").arg(quotedValue(value)));
}

[[noreturn]] void refuseShortRow(const RecordCutter& cutter, qsizetype i)
{
    const qsizetype felder = cutter.spalten().felder;
    throw ExportRefused::satz(
        cutter.line(i), QStringLiteral("Zeile %1 hat nur %2 der %3 Spalten der Kopfzeile – ist die "
                                       "Datei vollständig heruntergeladen?")
                            .arg(cutter.line(i))
                            .arg(cutter.fieldCount(i, felder))
                            .arg(felder));
}

// A fee or Netto: nothing where the column or its value is missing; a text that is no
// amount refuses the row, since what the booking would be is unclear.
std::optional<Betragswert> optionalAmount(RecordCutter& cutter, qsizetype i, Spalte spalte,
                                          const char* was)
{
    if (!cutter.hat(spalte))
        return std::nullopt;
    bool keinWert = false;
    const std::optional<Betragswert> betrag = cutter.read(spalte, [&](auto text) {
        keinWert = isNoValue(text);
        return keinWert ? std::nullopt : amountValue(text);
    });
    if (keinWert || betrag)
        return betrag;
    const QStringView text = cutter.value(spalte);
    throw ExportRefused(cutter.line(i),
                        QStringLiteral("%1 ist %2.").arg(quotedValue(text), QString::fromUtf8(was)));
}

std::optional<qint64> zeitpunkt(RecordCutter& cutter, QDate datum)
{
    std::optional<int> sekunden = 0;
    if (cutter.hat(Spalte::Uhrzeit)) {
        sekunden = cutter.read(Spalte::Uhrzeit, [](auto uhrzeit) -> std::optional<int> {
            if (trimmedView(uhrzeit).isEmpty())
                return 0;
            return parseTimeOfDay(uhrzeit);
        });
    }
    if (!sekunden)
        return std::nullopt;
    return datum.toJulianDay() * 86400 + *sekunden;
}

void readBalance(RecordCutter& cutter, Zeilenfakten& fakten)
{
    if (!cutter.hat(Spalte::Guthaben))
        return;
    cutter.read(Spalte::Guthaben, [&fakten](auto text) {
        if (isNoValue(text)) {
            fakten.guthabenangabe = trimmedView(text).isEmpty() ? Guthabenangabe::OhneWert
                                                                : Guthabenangabe::Platzhalter;
            return;
        }
        const std::optional<Betragswert> guthaben = amountValue(text);
        if (!guthaben || guthaben->zuGross) {
            fakten.guthabenangabe = Guthabenangabe::Unlesbar;
            return;
        }
        fakten.guthabenangabe = Guthabenangabe::Wert;
        fakten.guthaben = guthaben->hundertstel;
    });
}

} // namespace

Pass faktenPass(const RecordCutter& cutter)
{
    // The type tells a memo row only where the impact column does not.
    if (cutter.hat(Spalte::Auswirkung))
        return Pass(cutter.spalten(),
                    {Spalte::Datum, Spalte::Uhrzeit, Spalte::Waehrung, Spalte::Brutto,
                     Spalte::Gebuehr, Spalte::Netto, Spalte::ZugehoerigerCode, Spalte::Guthaben,
                     Spalte::Auswirkung, Spalte::Letzte});
    return Pass(cutter.spalten(), {Spalte::Datum, Spalte::Uhrzeit, Spalte::Art, Spalte::Waehrung,
                                   Spalte::Brutto, Spalte::Gebuehr, Spalte::Netto,
                                   Spalte::ZugehoerigerCode, Spalte::Guthaben, Spalte::Status,
                                   Spalte::Letzte});
}

Zeilenfakten liesFakten(RecordCutter& cutter, qsizetype i)
{
    if (!cutter.reaches(Spalte::Letzte))
        refuseShortRow(cutter, i);
    Zeilenfakten fakten;
    const std::optional<QDate> datum =
        cutter.read(Spalte::Datum, [](auto text) { return parseDate(text); });
    if (!datum)
        refuseDate(cutter, i, cutter.value(Spalte::Datum));
    fakten.datum = *datum;
    const std::optional<Betragswert> brutto =
        cutter.read(Spalte::Brutto, [](auto text) { return amountValue(text); });
    if (!brutto)
        refuseAmount(cutter, i, cutter.value(Spalte::Brutto));
    fakten.brutto = *brutto;
    fakten.gebuehr = optionalAmount(cutter, i, Spalte::Gebuehr, "keine gültige Gebühr");
    fakten.netto = optionalAmount(cutter, i, Spalte::Netto, "kein gültiger Nettobetrag");
    fakten.zeitpunkt = zeitpunkt(cutter, *datum);
    readBalance(cutter, fakten);
    if (cutter.hat(Spalte::Waehrung))
        fakten.euro = cutter.read(Spalte::Waehrung, [](auto text) { return istEuro(text); });
    if (cutter.hat(Spalte::Auswirkung))
        fakten.auswirkung = cutter.read(Spalte::Auswirkung, [](auto text) {
            return istMemo(text) ? Auswirkung::Memo : Auswirkung::Bewegt;
        });
    else {
        const QStringView art = cutter.value(Spalte::Art);
        fakten.memoArt = istMemoArt(art);
        fakten.bewegtLautStatus = cutter.hat(Spalte::Status) && !fakten.memoArt &&
                                  bewegtLautStatus(cutter.value(Spalte::Status), art);
    }
    if (cutter.hat(Spalte::ZugehoerigerCode))
        fakten.mitBezug = cutter.read(Spalte::ZugehoerigerCode,
                                    [](auto text) { return !transaktionscode(text).isEmpty(); });
    return fakten;
}

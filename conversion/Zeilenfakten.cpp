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
    const std::optional<QStringView> text = cutter.ifColumn(spalte);
    if (!text || isNoValue(*text))
        return std::nullopt;
    const std::optional<Betragswert> betrag = amountValue(*text);
    if (!betrag)
        throw ExportRefused(
            cutter.line(i),
            QStringLiteral("%1 ist %2.").arg(quotedValue(*text), QString::fromUtf8(was)));
    return betrag;
}

std::optional<qint64> zeitpunkt(QDate datum, std::optional<QStringView> uhrzeit)
{
    std::optional<int> sekunden = 0;
    if (uhrzeit && !trimmedView(*uhrzeit).isEmpty())
        sekunden = parseTimeOfDay(*uhrzeit);
    if (!sekunden)
        return std::nullopt;
    return datum.toJulianDay() * 86400 + *sekunden;
}

void readBalance(RecordCutter& cutter, Zeilenfakten& fakten)
{
    const std::optional<QStringView> text = cutter.ifColumn(Spalte::Guthaben);
    if (!text)
        return;
    if (isNoValue(*text)) {
        fakten.guthabenangabe =
            trimmedView(*text).isEmpty() ? Guthabenangabe::OhneWert : Guthabenangabe::Platzhalter;
        return;
    }
    const std::optional<Betragswert> guthaben = amountValue(*text);
    if (!guthaben || guthaben->zuGross) {
        fakten.guthabenangabe = Guthabenangabe::Unlesbar;
        return;
    }
    fakten.guthabenangabe = Guthabenangabe::Wert;
    fakten.guthaben = guthaben->hundertstel;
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
                                   Spalte::ZugehoerigerCode, Spalte::Guthaben, Spalte::Letzte});
}

Zeilenfakten liesFakten(RecordCutter& cutter, qsizetype i)
{
    if (!cutter.reaches(Spalte::Letzte))
        refuseShortRow(cutter, i);
    Zeilenfakten fakten;
    const std::optional<QDate> datum = parseDate(cutter.value(Spalte::Datum));
    if (!datum)
        refuseDate(cutter, i, cutter.value(Spalte::Datum));
    fakten.datum = *datum;
    const std::optional<Betragswert> brutto = amountValue(cutter.value(Spalte::Brutto));
    if (!brutto)
        refuseAmount(cutter, i, cutter.value(Spalte::Brutto));
    fakten.brutto = *brutto;
    fakten.gebuehr = optionalAmount(cutter, i, Spalte::Gebuehr, "keine gültige Gebühr");
    fakten.netto = optionalAmount(cutter, i, Spalte::Netto, "kein gültiger Nettobetrag");
    fakten.zeitpunkt = zeitpunkt(*datum, cutter.ifColumn(Spalte::Uhrzeit));
    readBalance(cutter, fakten);
    if (const auto waehrung = cutter.ifColumn(Spalte::Waehrung))
        fakten.euro = istEuro(*waehrung);
    if (const auto auswirkung = cutter.ifColumn(Spalte::Auswirkung))
        fakten.auswirkung = istMemo(*auswirkung) ? Auswirkung::Memo : Auswirkung::Bewegt;
    else
        fakten.memoArt = istMemoArt(cutter.value(Spalte::Art));
    if (const auto bezug = cutter.ifColumn(Spalte::ZugehoerigerCode))
        fakten.mitBezug = !transaktionscode(*bezug).isEmpty();
    return fakten;
}

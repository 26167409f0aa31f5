#include "Zeilenfakten.h"

#include "Buchungsregeln.h"
#include "Datum.h"
#include "ExportRefused.h"
#include "RecordCutter.h"
#include "Trim.h"
#include "VisibleText.h"

#include <QTimeZone>

#include <limits>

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

// The zone words PayPal writes, German and English, with their offset from UTC in seconds.
struct Zonenwort
{
    const char16_t* wort;
    int versatz;
};
constexpr Zonenwort zonenwoerter[] = {
    {u"MEZ", 3600}, {u"MESZ", 7200}, {u"CET", 3600},   {u"CEST", 7200},  {u"GMT", 0},
    {u"BST", 3600}, {u"UTC", 0},     {u"PST", -28800}, {u"PDT", -25200},
};

// What a region's clock does on one day: its offset, or the change of it that day.
struct Zonentag
{
    bool gueltig = false;
    int versatz = 0;       // where the offset does not change that day
    bool wechsel = false;  // it changes that day:
    qint64 wechselUtc = 0; // the moment, in seconds since 1970 (UTC)
    int vorher = 0;        // the offset before it
    int nachher = 0;       // and after it
};

// Region names are few in a file and days repeat row after row: the last one is kept.
struct Zonenspeicher
{
    QString name;
    QTimeZone zone;
    qint64 tag = std::numeric_limits<qint64>::min();
    Zonentag zonentag;
};

Zonentag zonentagVon(Zonenspeicher& speicher, QStringView name, QDate datum)
{
    if (speicher.name != name) {
        speicher.name = name.toString();
        speicher.zone = QTimeZone(speicher.name.toLatin1());
        speicher.tag = std::numeric_limits<qint64>::min();
    }
    if (speicher.tag == datum.toJulianDay())
        return speicher.zonentag;
    Zonentag tag;
    if (speicher.zone.isValid()) {
        tag.gueltig = true;
        // Looked for from a day before to a day after, so that no offset of the day is missed.
        const QDateTime anfang(datum.addDays(-1), QTime(0, 0), Qt::UTC);
        const QTimeZone::OffsetData wechsel = speicher.zone.nextTransition(anfang);
        const qint64 tagesanfang = QDateTime(datum, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        tag.versatz = speicher.zone.offsetFromUtc(QDateTime(datum, QTime(12, 0), Qt::UTC));
        if (wechsel.atUtc.isValid()) {
            const qint64 um = wechsel.atUtc.toSecsSinceEpoch();
            if (um > tagesanfang - 2 * 86400 && um < tagesanfang + 2 * 86400) {
                tag.wechsel = true;
                tag.wechselUtc = um;
                tag.vorher = speicher.zone.offsetFromUtc(wechsel.atUtc.addSecs(-1));
                tag.nachher = wechsel.offsetFromUtc;
            }
        }
    }
    speicher.tag = datum.toJulianDay();
    speicher.zonentag = tag;
    return tag;
}

// Seconds since 1970 (UTC) of a wall-clock time `lokal` (its seconds since 1970 as if it were
// UTC) in a region: nothing where the region is unknown.
std::optional<qint64> aufUtc(const Zonentag& tag, qint64 lokal, bool& mehrdeutig)
{
    if (!tag.gueltig)
        return std::nullopt;
    if (!tag.wechsel)
        return lokal - tag.versatz;
    if (lokal < tag.wechselUtc + std::min(tag.vorher, tag.nachher))
        return lokal - tag.vorher;
    if (lokal >= tag.wechselUtc + std::max(tag.vorher, tag.nachher))
        return lokal - tag.nachher;
    if (tag.vorher < tag.nachher) // a time the clock jumps over: read as before the jump
        return lokal - tag.vorher;
    // The doubled hour: all of it at its first start.
    mehrdeutig = true;
    return tag.wechselUtc - (tag.vorher - tag.nachher);
}

// The offset that a zone word names; nothing for a region name or an unknown word.
template <typename View> std::optional<int> zonenwortVersatz(View text)
{
    const auto wort = trimmedView(text);
    for (const Zonenwort& z : zonenwoerter)
        if (QStringView(z.wort).compare(wort, Qt::CaseInsensitive) == 0)
            return z.versatz;
    return std::nullopt;
}

// The zone of a row: the column Zeitzone, or the word after its time.
void zoneLesen(RecordCutter& cutter, std::optional<int>& versatz, QString& region)
{
    const auto lies = [&](auto text) {
        if (trimmedView(text).isEmpty())
            return;
        versatz = zonenwortVersatz(text);
        if (!versatz && trimmedView(text).contains(u'/'))
            region = trimmedView(text).toString();
    };
    if (cutter.hat(Spalte::Zeitzone))
        cutter.read(Spalte::Zeitzone, lies);
    if (versatz || !region.isEmpty() || !cutter.hat(Spalte::Uhrzeit))
        return;
    cutter.read(Spalte::Uhrzeit, [&](auto uhrzeit) {
        const auto text = trimmedView(uhrzeit);
        if (const qsizetype leer = text.indexOf(u' '); leer > 0)
            lies(text.sliced(leer + 1));
    });
}

void zeitpunkt(RecordCutter& cutter, QDate datum, Zeilenfakten& fakten)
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
        return;
    // Julian day 2440588 is 1 January 1970.
    const qint64 lokal = (datum.toJulianDay() - 2440588) * 86400 + *sekunden;
    fakten.zeitpunkt = lokal;
    std::optional<int> versatz;
    QString region;
    zoneLesen(cutter, versatz, region);
    if (versatz) {
        fakten.zeitpunkt = lokal - *versatz;
    } else if (!region.isEmpty()) {
        thread_local Zonenspeicher speicher;
        if (const auto utc =
                aufUtc(zonentagVon(speicher, region, datum), lokal, fakten.zeitMehrdeutig))
            fakten.zeitpunkt = utc;
    }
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
                    {Spalte::Datum, Spalte::Uhrzeit, Spalte::Zeitzone, Spalte::Waehrung,
                     Spalte::Brutto, Spalte::Gebuehr, Spalte::Netto, Spalte::ZugehoerigerCode,
                     Spalte::Guthaben, Spalte::Auswirkung, Spalte::Letzte});
    return Pass(cutter.spalten(),
                {Spalte::Datum, Spalte::Uhrzeit, Spalte::Zeitzone, Spalte::Art, Spalte::Waehrung,
                 Spalte::Brutto, Spalte::Gebuehr, Spalte::Netto, Spalte::ZugehoerigerCode,
                 Spalte::Guthaben, Spalte::Status, Spalte::Letzte});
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
    zeitpunkt(cutter, *datum, fakten);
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

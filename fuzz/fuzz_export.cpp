// Feeds arbitrary bytes through the whole way from an export file to booking records and
// aborts as soon as a record or the store breaks a rule that must hold whatever the bytes.
//
// Input: byte 0 chooses how the export is read (bits 0-4: piece size 1 to 32; bits 5-7: the
// hand-off that fails, 0 for none), byte 1 the length of the account name (bits 0-4: 0 to 31)
// and what a script run carries (bits 5-7: 0 for this system's limits, n for 8 << n bytes a
// value), then the account name in UTF-8, then the export's content.

#include "CsvRow.h"
#include "ExportReader.h"
#include "Uebergabegrenzen.h"
#include "buchung_erzeugen.h"

#include <QBuffer>
#include <QDate>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const QString unbekannt = QStringLiteral("Unbekannt");

struct Input
{
    qsizetype chunkSize = 1;
    qsizetype failingHandOff = 0;
    Uebergabegrenzen grenzen{};
    QString kontoname;
    QByteArray content;
};

// Small limits let short inputs reach them; the total leaves room for two values and more.
Uebergabegrenzen grenzenOf(uint8_t choice)
{
    if (choice == 0)
        return uebergabegrenzen();
    const qsizetype wert = qsizetype(8) << choice;
    return {wert, 2 * wert + 100};
}

std::optional<Input> splitInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return std::nullopt;
    Input input;
    input.chunkSize = (data[0] & 0x1F) + 1;
    input.failingHandOff = data[0] >> 5;
    input.grenzen = grenzenOf(data[1] >> 5);
    const size_t nameLength = data[1] & 0x1F;
    if (size < 2 + nameLength)
        return std::nullopt;
    input.kontoname = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), nameLength);
    input.content = QByteArray(reinterpret_cast<const char*>(data + 2 + nameLength),
                               qsizetype(size - 2 - nameLength));
    return input;
}

[[noreturn]] void violated(const char* rule, const QString& detail = {})
{
    std::fprintf(stderr, "Broken rule: %s\n%s\n", rule, detail.toUtf8().constData());
    std::abort();
}

void require(bool holds, const char* rule, const QString& detail = {})
{
    if (!holds)
        violated(rule, detail);
}

Zeilenspeicher readBytes(const QByteArray& content, qsizetype chunkSize)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    try {
        return readExport(buffer, QStringLiteral("Fuzz"), chunkSize);
    } catch (const UmbucharError& error) {
        violated("reading from memory never fails", error.message());
    }
}

QStringList textsOf(const Zeilenspeicher& store)
{
    QStringList texts;
    for (qsizetype i = 0; i < store.anzahl(); ++i)
        texts.append(store.zeile(i));
    return texts;
}

QList<qint64> linesOf(const Zeilenspeicher& store)
{
    QList<qint64> lines;
    for (qsizetype i = 0; i < store.anzahl(); ++i)
        lines.append(store.dateizeile(i));
    return lines;
}

// "\r\n", "\n" and a lone "\r" each end one file line, inside quotes too.
qint64 fileLineCount(const QByteArray& content)
{
    qint64 lines = 1;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const bool crBeforeLf =
            content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n';
        if ((content[i] == '\n' || content[i] == '\r') && !crBeforeLf)
            ++lines;
    }
    return lines;
}

void checkStore(const Zeilenspeicher& store, qint64 fileLines)
{
    require(!store.istLeer(), "a store always holds the header record");
    require(store.anz_zeilen() == store.anzahl() - 1, "anz_zeilen is the last index");
    qint64 previousLine = 0;
    for (qsizetype i = 0; i < store.anzahl(); ++i) {
        const QString zeile = store.zeile(i);
        const Satz satz = store.satz(i);
        require(satz.windows1252 || satz.bytes.isValidUtf8(),
                "a record not noted as Windows-1252 is valid UTF-8", zeile);
        require(store.istLeerzeile(i) == zeile.isEmpty(), "a record is empty when its text is",
                zeile);
        require(store.dateizeile(i) > previousLine, "records begin on ascending file lines");
        previousLine = store.dateizeile(i);
        require(!zeile.contains(u'\r'), "no carriage return survives in a record", zeile);
        require(zeile.isEmpty() || !zeile.back().isSpace(), "records lose trailing white space",
                zeile);
    }
    require(store.dateizeile(0) == 1, "the header begins on line 1");
    require(previousLine <= fileLines, "no record begins after the last file line");
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// dd.mm.<year without leading zeros>, and a day the calendar has.
bool hasDateForm(const QString& datum)
{
    if (datum.size() < 7 || datum[2] != u'.' || datum[5] != u'.')
        return false;
    const QStringView day = QStringView(datum).first(2);
    const QStringView month = QStringView(datum).sliced(3, 2);
    const QStringView year = QStringView(datum).sliced(6);
    if (!isDigits(day) || !isDigits(month) || !isDigits(year) || year[0] == u'0')
        return false;
    return QDate(year.toInt(), month.toInt(), day.toInt()).isValid();
}

// The values are joined for the report only when a rule is broken: this runs for every record.
void requireOfRecord(bool holds, const char* rule, const Buchungssatz& satz)
{
    if (!holds)
        violated(rule, satz.alsListe().join(u'|'));
}

void checkRecord(const Buchungssatz& satz, const QString& kontoname,
                 const Uebergabegrenzen& grenzen)
{
    requireOfRecord(satz.alsListe().size() == 8, "a record has eight values", satz);
    requireOfRecord(satz.datum2 == satz.datum, "datum2 equals datum", satz);
    requireOfRecord(hasDateForm(satz.datum), "datum is dd.mm.yyyy of a real day", satz);
    requireOfRecord(isDigits(satz.betrag), "betrag is digits only", satz);
    const bool ausgehend = satz.von_konto == kontoname && satz.an_konto == unbekannt;
    const bool eingehend = satz.von_konto == unbekannt && satz.an_konto == kontoname;
    requireOfRecord(ausgehend || eingehend, "one account is the account name, the other Unbekannt",
                    satz);
    requireOfRecord(!satz.art.isEmpty(), "art is never empty", satz);
    const std::array<QStringView, 8> werte = satz.alsAnsichten();
    for (const QStringView wert : werte) {
        requireOfRecord(!wert.contains(QChar(u'\0')), "no value holds a NUL", satz);
        requireOfRecord(wertBytes(wert) <= grenzen.wertBytes, "every value fits a script run",
                        satz);
    }
    requireOfRecord(satzBytes(werte) <= grenzen.satzBytes, "the values fit a script run together",
                    satz);
}

bool isFeeBooking(const QStringList& werte)
{
    return werte[5] == u"Gebühr" && werte[6] == u"PayPal";
}

qsizetype nonBlankDataRecords(const Zeilenspeicher& store)
{
    qsizetype count = 0;
    for (qsizetype i = 1; i < store.anzahl(); ++i)
        count += store.istLeerzeile(i) ? 0 : 1;
    return count;
}

struct Outcome
{
    QList<QStringList> handedOver;
    bool complete = false; // every record was handed over
    bool refused = false;
};

void checkRefusal(const ExportRefused& refusal, qint64 fileLines)
{
    if (refusal.zeile() == 0) {
        require(!refusal.message().startsWith(QStringLiteral("Zeile")),
                "a refusal of the whole file names no line", refusal.message());
        return;
    }
    require(refusal.zeile() >= 1 && refusal.zeile() <= fileLines,
            "a refusal names a line of the file", refusal.message());
    // "Zeile 7: …", or a sentence of its own that names the line first ("Zeile 7 hat nur …").
    require(refusal.message().startsWith(QStringLiteral("Zeile %1: ").arg(refusal.zeile())) ||
                refusal.message().startsWith(QStringLiteral("Zeile %1 ").arg(refusal.zeile())),
            "a refusal begins with its line", refusal.message());
}

// What the Uebersicht tells must be what the run then does.
void checkUebersicht(const Uebersicht& uebersicht, const QList<QStringList>& handedOver,
                     const Zeilenspeicher& store)
{
    require(uebersicht.buchungen == handedOver.size(), "the Uebersicht counts every booking");
    require(uebersicht.buchungen - uebersicht.gebuehren + uebersicht.memo +
                    uebersicht.ohneWirkung + uebersicht.fremdeWaehrung ==
                nonBlankDataRecords(store),
            "every non-blank data record is booked or skipped for a reason");
    // A fee booking follows its row's booking, with its date and purpose. A row may look like
    // one too, so there are at least as many as the Uebersicht counts.
    qsizetype feeBookings = 0;
    for (qsizetype k = 1; k < handedOver.size(); ++k) {
        const QStringList& vorher = handedOver[k - 1];
        feeBookings += isFeeBooking(handedOver[k]) && handedOver[k][0] == vorher[0] &&
                       handedOver[k][7] == vorher[7];
    }
    require(feeBookings >= uebersicht.gebuehren,
            "every fee follows its row as Gebühr from PayPal, with the row's date and purpose");
    require(uebersicht.ohneEuroSeiteZeilen() <= uebersicht.fremdeWaehrung,
            "only skipped foreign rows lack a euro side");
}

// Runs the construction with a delivery that checks every record, and checks how the run ends.
Outcome construct(const Zeilenspeicher& store, const Input& input, qsizetype failingHandOff,
                  qint64 fileLines)
{
    Outcome outcome;
    std::optional<Uebersicht> asked;
    const Lieferung lieferung = [&](const Buchungssatz& satz) {
        require(asked.has_value(), "the Uebersicht comes before the first hand-off");
        checkRecord(satz, input.kontoname, input.grenzen);
        outcome.handedOver.append(satz.alsListe());
        if (outcome.handedOver.size() == failingHandOff)
            throw UmbucharError(QStringLiteral("Das Buchungsskript ist fehlgeschlagen."));
    };
    const Nachfrage nachfrage = [&](const Uebersicht& uebersicht) {
        require(!asked.has_value(), "the Uebersicht is asked for once");
        asked = uebersicht;
        return true;
    };
    try {
        const qsizetype count =
            buchung_erzeugen(input.kontoname, store, lieferung, {}, nachfrage, input.grenzen);
        require(count == outcome.handedOver.size(), "the count returned is the count handed over");
        require(failingHandOff == 0 || failingHandOff > count, "a failed hand-off is reported");
        checkUebersicht(*asked, outcome.handedOver, store);
        outcome.complete = true;
    } catch (const ExportRefused& refusal) {
        require(outcome.handedOver.isEmpty() && !asked,
                "nothing is handed over or asked before a refusal", refusal.message());
        checkRefusal(refusal, fileLines);
        outcome.refused = true;
    } catch (const SendAborted& aborted) {
        require(failingHandOff >= 1 && outcome.handedOver.size() == failingHandOff,
                "the run stops at the failed hand-off", aborted.message());
        require(aborted.uebergeben() == failingHandOff - 1,
                "the abort counts the hand-offs before it", aborted.message());
    } catch (const UmbucharError& error) {
        // The account name alone can be refused, before any row is looked at.
        require(outcome.handedOver.isEmpty() && !asked &&
                    error.message().startsWith(QStringLiteral("Der Kontoname")),
                "a loaded export is either booked, refused or aborted", error.message());
    }
    return outcome;
}

// Writes the records handed over as an export of their own: read and booked again, it must
// give the very same records. This catches quoting, field cutting and amounts that do not
// survive their own form. The impact column says that every row moves money, as it did: a
// booked row may carry a type that means a memo row where an export does not say so.
QByteArray asExport(const QList<QStringList>& records, const QString& kontoname)
{
    QByteArray out = "Datum,Brutto,Art,Name,Verwendungszweck,Auswirkung auf Guthaben\r\n";
    for (const QStringList& werte : records) {
        // checkRecord has made sure of dd.mm.<year>; the reader wants four year digits.
        const QString& datum = werte[0];
        const QString isoDate = datum.sliced(6).rightJustified(4, u'0') + u'-' +
                                datum.sliced(3, 2) + u'-' + datum.first(2);
        const QString& betrag = werte[2];
        const bool ausgehend = werte[3] == kontoname && werte[4] == unbekannt;
        const QString brutto = (ausgehend ? QStringLiteral("-") : QString()) +
                               (betrag.size() > 2 ? betrag.chopped(2) : QStringLiteral("0")) +
                               u',' + betrag.right(2);
        appendCsvRow(out, {isoDate, brutto, werte[5], werte[6], werte[7],
                           ausgehend ? QStringLiteral("Soll") : QStringLiteral("Haben")});
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Input> input = splitInput(data, size);
    if (!input)
        return -1; // too short to say how to read: not worth keeping in the corpus

    const qint64 fileLines = fileLineCount(input->content);
    const Zeilenspeicher store = readBytes(input->content, input->chunkSize);
    checkStore(store, fileLines);

    const Zeilenspeicher whole = readBytes(input->content, input->content.size() + 1);
    require(textsOf(whole) == textsOf(store), "the piece size does not change the records");
    require(linesOf(whole) == linesOf(store), "the piece size does not change the line numbers");

    const Outcome outcome = construct(store, *input, input->failingHandOff, fileLines);
    if (!outcome.complete || outcome.handedOver.isEmpty())
        return 0;

    const QByteArray again = asExport(outcome.handedOver, input->kontoname);
    const Zeilenspeicher storeAgain = readBytes(again, input->chunkSize);
    const Outcome outcomeAgain = construct(storeAgain, *input, 0, fileLineCount(again));
    require(outcomeAgain.complete, "records written as an export are booked again");
    require(outcomeAgain.handedOver == outcome.handedOver,
            "records written as an export give the same records again");
    return 0;
}

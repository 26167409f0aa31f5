#include "buchung_erzeugen.h"

#include "Betrag.h"
#include "Datum.h"
#include "Fields.h"
#include "Spaltenindex.h"

namespace {

const QString unbekanntesKonto = QStringLiteral("Unbekannt");
const QString artOhneAngabe = QStringLiteral("Sonstiges");

// A control character would be invisible in a message box, or break its line: a date that
// reads „1.1.2021“ and is still refused. Each is shown by its picture (␀, ␉, ␊, ␡), those
// of the upper range, which have none, as �.
QString visible(QStringView value)
{
    QString shown;
    shown.reserve(value.size());
    for (const QChar c : value) {
        const char16_t code = c.unicode();
        if (code < 0x20)
            shown.append(QChar(0x2400 + code));
        else if (code == 0x7F)
            shown.append(QChar(0x2421));
        else if (code >= 0x80 && code < 0xA0)
            shown.append(QChar(QChar::ReplacementCharacter));
        else
            shown.append(c);
    }
    return shown;
}

// Long values (a whole file without a line break, say) are cut short in messages.
QString quoted(QStringView value)
{
    constexpr qsizetype maxShown = 40;
    const QString shown = value.size() > maxShown
                              ? visible(value.first(maxShown)) + QStringLiteral("…")
                              : visible(value);
    return QStringLiteral("„%1“").arg(shown);
}

// One record cut as far as the columns reach; a column the record does not reach reads as
// the empty text.
class RecordFields
{
public:
    RecordFields(QStringView record, qsizetype needed) { cutFields(record, needed, m_fields); }

    QStringView raw(qsizetype column) const
    {
        return column >= 1 && column <= m_fields.size() ? m_fields[column - 1] : QStringView();
    }
    QString text(qsizetype column) const { return fieldText(raw(column)); }

private:
    RawFields m_fields;
};

class Construction
{
public:
    Construction(const QString& kontoname, const Zeilenspeicher& store)
        : m_kontoname(kontoname), m_store(store)
    {
        if (store.istLeer())
            throw UmbucharError(QStringLiteral(
                "Es ist keine Exportdatei geladen. Bitte die Datei erneut auswählen."));
        requireClosedQuotes(0);
        m_spalten = findColumns(store.zeilen().first());
    }

    // Checks every data record and counts the ones to hand over.
    qsizetype check() const
    {
        qsizetype count = 0;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (isBlank(i))
                continue;
            if (count == 0)
                requireDateAndAmountColumns();
            requireClosedQuotes(i);
            const RecordFields fields(m_store.zeilen().at(i), m_spalten.benoetigteFelder());
            readDate(i, fields);
            readAmount(i, fields);
            ++count;
        }
        return count;
    }

    Buchungssatz build(qsizetype i) const
    {
        const RecordFields fields(m_store.zeilen().at(i), m_spalten.benoetigteFelder());
        const Betrag betrag = readAmount(i, fields);

        Buchungssatz satz;
        satz.datum = formatDate(readDate(i, fields));
        satz.datum2 = satz.datum;
        satz.betrag = betrag.hundertstel;
        satz.von_konto = betrag.ausgehend ? m_kontoname : unbekanntesKonto;
        satz.an_konto = betrag.ausgehend ? unbekanntesKonto : m_kontoname;
        satz.art = fields.text(m_spalten.art);
        if (satz.art.isEmpty())
            satz.art = artOhneAngabe;
        satz.name = fields.text(m_spalten.name);
        satz.verwendungszweck = fields.text(m_spalten.verwendungszweck);
        return satz;
    }

    bool isBlank(qsizetype i) const { return m_store.zeilen().at(i).isEmpty(); }
    qint64 line(qsizetype i) const { return m_store.dateizeile(i); }

private:
    void requireDateAndAmountColumns() const
    {
        if (m_spalten.datum == 0)
            throw ExportRefused(line(0), QStringLiteral("Die Kopfzeile hat keine Spalte „Datum“."));
        if (m_spalten.brutto == 0)
            throw ExportRefused(line(0),
                                QStringLiteral("Die Kopfzeile hat keine Spalte „Brutto“."));
    }

    void requireClosedQuotes(qsizetype i) const
    {
        if (!quotesClosed(m_store.zeilen().at(i)))
            throw ExportRefused(line(i), QStringLiteral("Ein Anführungszeichen wird bis zum "
                                                        "Ende der Datei nicht geschlossen."));
    }

    QDate readDate(qsizetype i, const RecordFields& fields) const
    {
        const QString value = fields.text(m_spalten.datum);
        if (const auto date = parseDate(value))
            return *date;
        if (value.trimmed().isEmpty())
            throw ExportRefused(line(i), QStringLiteral("Das Datum fehlt."));
        throw ExportRefused(line(i), QStringLiteral("%1 ist kein gültiges Datum.").arg(quoted(value)));
    }

    Betrag readAmount(qsizetype i, const RecordFields& fields) const
    {
        const QString value = fields.text(m_spalten.brutto);
        if (auto betrag = parseAmount(value))
            return std::move(*betrag);
        if (value.trimmed().isEmpty())
            throw ExportRefused(line(i), QStringLiteral("Der Betrag fehlt."));
        throw ExportRefused(line(i),
                            QStringLiteral("%1 ist kein gültiger Betrag.").arg(quoted(value)));
    }

    const QString& m_kontoname;
    const Zeilenspeicher& m_store;
    Spaltenindex m_spalten;
};

} // namespace

ExportRefused::ExportRefused(qint64 zeile, const QString& problem)
    : UmbucharError(QStringLiteral("Zeile %1: %2").arg(zeile).arg(problem)), m_zeile(zeile)
{
}

SendAborted::SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile,
                         const QString& grund)
    : UmbucharError(QStringLiteral("Die Übergabe brach bei Zeile %1 ab; davor wurden %2 von %3 "
                                   "Buchungen übergeben. %4")
                        .arg(zeile)
                        .arg(uebergeben)
                        .arg(gesamt)
                        .arg(grund)),
      m_uebergeben(uebergeben), m_zeile(zeile)
{
}

qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter)
{
    const Construction construction(kontoname, store);
    const qsizetype gesamt = construction.check();

    qsizetype uebergeben = 0;
    for (qsizetype i = 1; i <= store.anz_zeilen(); ++i) {
        if (construction.isBlank(i))
            continue;
        if (weiter && !weiter(uebergeben, gesamt))
            break;
        const Buchungssatz satz = construction.build(i);
        try {
            lieferung(satz);
        } catch (const UmbucharError& failure) {
            throw SendAborted(uebergeben, gesamt, construction.line(i), failure.message());
        }
        ++uebergeben;
    }
    return uebergeben;
}

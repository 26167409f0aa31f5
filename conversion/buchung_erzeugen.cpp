#include "buchung_erzeugen.h"

#include "Betrag.h"
#include "Datum.h"
#include "Fields.h"
#include "Spaltenindex.h"

#include <algorithm>

namespace {

const QString unbekanntesKonto = QStringLiteral("Unbekannt");
const QString artOhneAngabe = QStringLiteral("Sonstiges");

// Long values (a whole file without a line break, say) are cut short in messages.
QString quoted(QStringView value)
{
    constexpr qsizetype maxShown = 40;
    const QString shown = value.size() > maxShown
                              ? value.first(maxShown).toString() + QStringLiteral("…")
                              : value.toString();
    return QStringLiteral("„%1“").arg(shown);
}

// Writes `value` over `target`, in the memory `target` already has when that is large enough
// and held by nobody else. A copy of `target` kept elsewhere keeps its text.
void overwrite(QString& target, QStringView value)
{
    if (target.size() != value.size() || !target.isDetached())
        target.resize(value.size());
    std::copy_n(value.data(), value.size(), target.data());
}

// Makes `target` share the text of `source`. Assigning a QString counts references with
// atomic operations, so it is skipped where `target` shares that text already, as it does
// whenever a record goes the same direction as the one before.
void share(QString& target, const QString& source)
{
    if (target.constData() != source.constData())
        target = source;
}

// One record cut as far as the columns reach; a column the record does not reach reads as
// the empty text.
class RecordFields
{
public:
    RecordFields(QStringView record, qsizetype needed) { cutFields(record, needed, m_fields); }

    // A view where one serves; `scratch` holds the value where it has to be rewritten.
    QStringView value(qsizetype column, QString& scratch) const
    {
        const QStringView raw =
            column >= 1 && column <= m_fields.size() ? m_fields[column - 1] : QStringView();
        return fieldValue(raw, scratch);
    }

private:
    RawFields m_fields;
};

// One run over the store. The working texts, the record handed over included, are made
// once and written over for every record, so a run allocates nothing per record.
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

    // Checks every data record and counts the ones to hand over. Only the fields up to the
    // date and the amount are cut.
    qsizetype check()
    {
        qsizetype count = 0;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (isBlank(i))
                continue;
            if (count == 0)
                requireDateAndAmountColumns();
            requireClosedQuotes(i);
            const RecordFields fields(m_store.zeilen().at(i), m_spalten.felderFuerPruefung());
            requireDate(i, fields);
            requireAmount(i, fields);
            ++count;
        }
        return count;
    }

    // The record for line i. It stays valid until the next call; a delivery that keeps one
    // of its texts keeps a copy that the next record does not change.
    const Buchungssatz& build(qsizetype i)
    {
        const RecordFields fields(m_store.zeilen().at(i), m_spalten.benoetigteFelder());
        readAmount(i, fields);
        readDate(i, fields, m_satz.datum);
        overwrite(m_satz.datum2, m_satz.datum);
        overwrite(m_satz.betrag, m_betrag.hundertstel);
        share(m_satz.von_konto, m_betrag.ausgehend ? m_kontoname : unbekanntesKonto);
        share(m_satz.an_konto, m_betrag.ausgehend ? unbekanntesKonto : m_kontoname);
        const QStringView art = fields.value(m_spalten.art, m_scratch);
        overwrite(m_satz.art, art.isEmpty() ? QStringView(artOhneAngabe) : art);
        overwrite(m_satz.name, fields.value(m_spalten.name, m_scratch));
        overwrite(m_satz.verwendungszweck, fields.value(m_spalten.verwendungszweck, m_scratch));
        return m_satz;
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
        if (m_store.anfuehrungOffen(i))
            throw ExportRefused(line(i), QStringLiteral("Ein Anführungszeichen wird bis zum "
                                                        "Ende der Datei nicht geschlossen."));
    }

    void requireDate(qsizetype i, const RecordFields& fields)
    {
        const QStringView value = fields.value(m_spalten.datum, m_scratch);
        if (!isDate(value))
            refuseDate(i, value);
    }

    // Writes the date as dd.mm.yyyy into `into`.
    void readDate(qsizetype i, const RecordFields& fields, QString& into)
    {
        const QStringView value = fields.value(m_spalten.datum, m_scratch);
        if (!reformatDate(value, into))
            refuseDate(i, value);
    }

    [[noreturn]] void refuseDate(qsizetype i, QStringView value) const
    {
        if (value.trimmed().isEmpty())
            throw ExportRefused(line(i), QStringLiteral("Das Datum fehlt."));
        throw ExportRefused(line(i), QStringLiteral("%1 ist kein gültiges Datum.").arg(quoted(value)));
    }

    void requireAmount(qsizetype i, const RecordFields& fields)
    {
        const QStringView value = fields.value(m_spalten.brutto, m_scratch);
        if (!isAmount(value))
            refuseAmount(i, value);
    }

    // Reads the amount into m_betrag.
    void readAmount(qsizetype i, const RecordFields& fields)
    {
        const QStringView value = fields.value(m_spalten.brutto, m_scratch);
        if (!parseAmount(value, m_betrag))
            refuseAmount(i, value);
    }

    [[noreturn]] void refuseAmount(qsizetype i, QStringView value) const
    {
        if (value.trimmed().isEmpty())
            throw ExportRefused(line(i), QStringLiteral("Der Betrag fehlt."));
        throw ExportRefused(line(i),
                            QStringLiteral("%1 ist kein gültiger Betrag.").arg(quoted(value)));
    }

    const QString& m_kontoname;
    const Zeilenspeicher& m_store;
    Spaltenindex m_spalten;
    Buchungssatz m_satz;
    Betrag m_betrag;
    QString m_scratch; // a field's value where it could not be a view of the record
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
    Construction construction(kontoname, store);
    const qsizetype gesamt = construction.check();

    qsizetype uebergeben = 0;
    for (qsizetype i = 1; i <= store.anz_zeilen(); ++i) {
        if (construction.isBlank(i))
            continue;
        if (weiter && !weiter(uebergeben, gesamt))
            break;
        const Buchungssatz& satz = construction.build(i);
        try {
            lieferung(satz);
        } catch (const UmbucharError& failure) {
            throw SendAborted(uebergeben, gesamt, construction.line(i), failure.message());
        }
        ++uebergeben;
    }
    return uebergeben;
}

#include "buchung_erzeugen.h"

#include "Betrag.h"
#include "Datum.h"
#include "Fields.h"
#include "Spaltenindex.h"

#include <algorithm>
#include <array>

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

// The five columns a booking is built from.
enum class Spalte { Datum, Name, Art, Brutto, Verwendungszweck };

qsizetype numberOf(const Spaltenindex& spalten, Spalte spalte)
{
    switch (spalte) {
    case Spalte::Datum:
        return spalten.datum;
    case Spalte::Name:
        return spalten.name;
    case Spalte::Art:
        return spalten.art;
    case Spalte::Brutto:
        return spalten.brutto;
    case Spalte::Verwendungszweck:
        return spalten.verwendungszweck;
    }
    return 0;
}

// What one pass over the records cuts out of each: the numbers of the columns it reads, in
// ascending order as cutColumns takes them, and where each column's value stands among the
// fields cut (-1 for a column not read, or missing from the header).
class Pass
{
public:
    Pass() = default;
    Pass(const Spaltenindex& spalten, std::initializer_list<Spalte> read)
    {
        for (const Spalte spalte : read)
            if (const qsizetype number = numberOf(spalten, spalte); number > 0)
                m_columns.append(number);
        std::sort(m_columns.begin(), m_columns.end());
        m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());
        m_slots.fill(-1);
        for (const Spalte spalte : read)
            m_slots[qsizetype(spalte)] = m_columns.indexOf(numberOf(spalten, spalte));
    }

    std::span<const qsizetype> columns() const { return {m_columns.cbegin(), m_columns.cend()}; }
    qsizetype slot(Spalte spalte) const { return m_slots[qsizetype(spalte)]; }

private:
    QVarLengthArray<qsizetype, 5> m_columns;
    std::array<qsizetype, 5> m_slots{};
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
        m_check = Pass(m_spalten, {Spalte::Datum, Spalte::Brutto});
        m_build = Pass(m_spalten, {Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto,
                                   Spalte::Verwendungszweck});
    }

    // Checks every data record and counts the ones to hand over. Only the date and the amount
    // are cut out of a record.
    qsizetype check()
    {
        qsizetype count = 0;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (isBlank(i))
                continue;
            if (count == 0)
                requireDateAndAmountColumns();
            requireClosedQuotes(i);
            cut(i, m_check);
            requireDate(i);
            requireAmount(i);
            ++count;
        }
        return count;
    }

    // The record for line i. It stays valid until the next call; a delivery that keeps one
    // of its texts keeps a copy that the next record does not change.
    const Buchungssatz& build(qsizetype i)
    {
        cut(i, m_build);
        // The amount's digits go straight into the record's text, which m_betrag lends.
        m_betrag.hundertstel.swap(m_satz.betrag);
        readAmount(i);
        m_betrag.hundertstel.swap(m_satz.betrag);
        readDate(i, m_satz.datum);
        overwrite(m_satz.datum2, m_satz.datum);
        share(m_satz.von_konto, m_betrag.ausgehend ? m_kontoname : unbekanntesKonto);
        share(m_satz.an_konto, m_betrag.ausgehend ? unbekanntesKonto : m_kontoname);
        const QStringView art = value(Spalte::Art);
        overwrite(m_satz.art, art.isEmpty() ? QStringView(artOhneAngabe) : art);
        overwrite(m_satz.name, value(Spalte::Name));
        overwrite(m_satz.verwendungszweck, value(Spalte::Verwendungszweck));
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

    // Cuts record i into the fields `pass` reads, for value() to take them from.
    void cut(qsizetype i, const Pass& pass)
    {
        cutColumns(m_store.zeilen().at(i), pass.columns(), m_fields);
        m_pass = &pass;
    }

    // The value of a column of the record cut last: a view where one serves, else the
    // scratch text. A column not in the header, or beyond the record's end, is empty.
    QStringView value(Spalte spalte)
    {
        const qsizetype slot = m_pass->slot(spalte);
        return fieldValue(slot >= 0 ? m_fields[slot] : QStringView(), m_scratch);
    }

    void requireDate(qsizetype i)
    {
        const QStringView datum = value(Spalte::Datum);
        if (!isDate(datum))
            refuseDate(i, datum);
    }

    // Writes the date as dd.mm.yyyy into `into`.
    void readDate(qsizetype i, QString& into)
    {
        const QStringView datum = value(Spalte::Datum);
        if (!reformatDate(datum, into))
            refuseDate(i, datum);
    }

    [[noreturn]] void refuseDate(qsizetype i, QStringView value) const
    {
        if (value.trimmed().isEmpty())
            throw ExportRefused(line(i), QStringLiteral("Das Datum fehlt."));
        throw ExportRefused(line(i), QStringLiteral("%1 ist kein gültiges Datum.").arg(quoted(value)));
    }

    void requireAmount(qsizetype i)
    {
        const QStringView brutto = value(Spalte::Brutto);
        if (!isAmount(brutto))
            refuseAmount(i, brutto);
    }

    // Reads the amount into m_betrag.
    void readAmount(qsizetype i)
    {
        const QStringView brutto = value(Spalte::Brutto);
        if (!parseAmount(brutto, m_betrag))
            refuseAmount(i, brutto);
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
    Pass m_check;
    Pass m_build;
    RawFields m_fields; // the record cut last, as the pass of m_pass reads it
    const Pass* m_pass = nullptr;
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

#include "buchung_erzeugen.h"

#include "Betrag.h"
#include "Buchungsregeln.h"
#include "Datum.h"
#include "Fields.h"
#include "Guthabenverlauf.h"
#include "Spaltenindex.h"
#include "TextReuse.h"
#include "Trim.h"
#include "VisibleText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Long values (a whole file without a line break, say) are cut short in messages.
QString quoted(QStringView value)
{
    constexpr qsizetype maxShown = 40;
    const QString shown = value.size() > maxShown
                              ? visibleText(value.first(maxShown)) + QStringLiteral("…")
                              : visibleText(value);
    return QStringLiteral("„%1“").arg(shown);
}

// The columns the construction reads.
enum class Spalte
{
    Datum,
    Name,
    Art,
    Brutto,
    Verwendungszweck,
    Uhrzeit,
    Waehrung,
    Gebuehr,
    Guthaben,
    Transaktionscode,
    ZugehoerigerCode,
    Auswirkung,
};
constexpr qsizetype spaltenzahl = qsizetype(Spalte::Auswirkung) + 1;

constexpr qsizetype Spaltenindex::*const spaltenfelder[spaltenzahl] = {
    &Spaltenindex::datum,
    &Spaltenindex::name,
    &Spaltenindex::art,
    &Spaltenindex::brutto,
    &Spaltenindex::verwendungszweck,
    &Spaltenindex::uhrzeit,
    &Spaltenindex::waehrung,
    &Spaltenindex::gebuehr,
    &Spaltenindex::guthaben,
    &Spaltenindex::transaktionscode,
    &Spaltenindex::zugehoerigerCode,
    &Spaltenindex::auswirkung,
};

qsizetype numberOf(const Spaltenindex& spalten, Spalte spalte)
{
    return spalten.*spaltenfelder[qsizetype(spalte)];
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
    QVarLengthArray<qsizetype, spaltenzahl> m_columns;
    std::array<qsizetype, spaltenzahl> m_slots{};
};

// What the check learns of each data record, one byte per record, for the hand-off to act
// on without reading the rules' columns again.
enum Merkmal : quint8
{
    Gebucht = 1,      // a booking goes out for it
    MitGebuehr = 2,   // and a fee booking after that
    MitBezug = 4,     // it names a related code
    Gefaltet = 8,     // its booking takes name, type and purpose of a foreign-currency row
    GenauPruefen = 16 // its values may not fit into a script run, or hold a NUL
};

// A value's name in a sentence, by its place in the Buchungssatz.
constexpr const char* wertnamen[8] = {"Das Datum", "Das Datum",           "Der Betrag",
                                      "Das Konto", "Das Konto",           "Die Art",
                                      "Der Name",  "Der Verwendungszweck"};

// One run over the store. The working texts, the record handed over included, are made
// once and written over for every record, so a run allocates nothing per record.
class Construction
{
public:
    Construction(const QString& kontoname, const Zeilenspeicher& store,
                 const Uebergabegrenzen& grenzen)
        : m_kontoname(kontoname), m_store(store), m_grenzen(grenzen)
    {
        requireKontonameFits();
        if (store.istLeer())
            throw UmbucharError(QStringLiteral(
                "Es ist keine Exportdatei geladen. Bitte die Datei erneut auswählen."));
        requireClosedQuotes(0);
        const QString& header = store.zeilen().first();
        m_separator = separatorOf(header);
        m_spalten = findColumns(header, m_separator);
        m_check = Pass(m_spalten, {Spalte::Datum, Spalte::Uhrzeit, Spalte::Waehrung, Spalte::Brutto,
                                   Spalte::Gebuehr, Spalte::ZugehoerigerCode, Spalte::Guthaben,
                                   Spalte::Auswirkung});
        m_build = Pass(m_spalten, {Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto,
                                   Spalte::Verwendungszweck});
        m_herkunftPass = Pass(m_spalten, {Spalte::Name, Spalte::Art, Spalte::Verwendungszweck});
        m_gebuehrPass = Pass(m_spalten, {Spalte::Gebuehr});
        m_bezugPass = Pass(m_spalten, {Spalte::ZugehoerigerCode});
        m_codes = Pass(m_spalten, {Spalte::Art, Spalte::Waehrung, Spalte::Brutto,
                                   Spalte::Transaktionscode, Spalte::ZugehoerigerCode});
        m_merkmale = QByteArray(store.zeilen().size(), '\0');
        // Up to this many UTF-16 units a record's values fit into a run whatever they hold:
        // each unit becomes at most three bytes, and what the record does not give (the
        // account twice, the constants, the NULs and pointers) stays below the rest.
        const qsizetype fest = 2 * wertBytes(kontoname) + 256;
        m_immerPassend = (std::min(grenzen.wertBytes, grenzen.satzBytes) - fest) / 3;
    }

    // Checks every data record, learns what it means, and tells what the send will do.
    Uebersicht check()
    {
        qsizetype datenzeilen = 0;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (isBlank(i))
                continue;
            if (datenzeilen++ == 0)
                requireColumns();
            requireClosedQuotes(i);
            checkRow(i);
        }
        if (datenzeilen > 0 && m_spalten.waehrung > 0 && !m_euroGesehen)
            refuseWithoutEuro();
        if (!m_fremdeZeilen.isEmpty())
            linkForeignRows();
        requireEveryBookingFits();
        m_uebersicht.summe = m_summe.hundertstel;
        m_uebersicht.summeZuGross = m_summe.zuGross;
        gleicheGuthabenAb();
        return m_uebersicht;
    }

    bool istGebucht(qsizetype i) const { return merkmale(i) & Gebucht; }
    bool mitGebuehr(qsizetype i) const { return merkmale(i) & MitGebuehr; }
    qint64 line(qsizetype i) const { return m_store.dateizeile(i); }

    // The booking for line i. It stays valid until the next call; a delivery that keeps one
    // of its texts keeps a copy that the next booking does not change.
    const Buchungssatz& build(qsizetype i)
    {
        cut(i, m_build);
        // The amount's digits go straight into the record's text, which m_betrag lends.
        m_betrag.hundertstel.swap(m_satz.betrag);
        readAmount(i);
        m_betrag.hundertstel.swap(m_satz.betrag);
        readDate(i, m_satz.datum);
        overwrite(m_satz.datum2, m_satz.datum);
        setzeRichtung(m_satz, m_betrag.ausgehend, m_kontoname);
        if (merkmale(i) & Gefaltet)
            cut(m_herkunft.value(i), m_herkunftPass);
        const QStringView art = value(Spalte::Art);
        overwrite(m_satz.art, art.isEmpty() ? QStringView(artOhneAngabe) : art);
        overwrite(m_satz.name, value(Spalte::Name));
        overwrite(m_satz.verwendungszweck, value(Spalte::Verwendungszweck));
        return m_satz;
    }

    // The fee booking for line i; call right after build(i), whose booking it turns into it.
    const Buchungssatz& buildFee(qsizetype i)
    {
        cut(i, m_gebuehrPass);
        if (!parseAmount(value(Spalte::Gebuehr), m_gebuehr))
            refuseFee(i, value(Spalte::Gebuehr));
        alsGebuehr(m_satz, m_gebuehr, m_kontoname);
        return m_satz;
    }

private:
    quint8 merkmale(qsizetype i) const { return quint8(m_merkmale.at(i)); }
    bool isBlank(qsizetype i) const { return m_store.zeilen().at(i).isEmpty(); }

    void requireKontonameFits() const
    {
        if (m_kontoname.contains(QChar(u'\0')))
            throw UmbucharError(QStringLiteral("Der Kontoname enthält ein Nullzeichen, das sich "
                                               "nicht an das Buchungsskript übergeben lässt."));
        // The shortest booking the name can go out in.
        const std::array<QStringView, 8> kuerzeste = {
            u"01.01.2000",    u"01.01.2000", u"000", m_kontoname,
            unbekanntesKonto, artOhneAngabe, u"",    u""};
        if (wertBytes(m_kontoname) > m_grenzen.wertBytes ||
            satzBytes(kuerzeste) > m_grenzen.satzBytes)
            throw UmbucharError(QStringLiteral("Der Kontoname ist zu lang, um ihn an das "
                                               "Buchungsskript zu übergeben."));
    }

    void requireColumns() const
    {
        if (m_spalten.datum == 0 && m_spalten.englischeTitel)
            throw ExportRefused(
                line(0), QStringLiteral("Die Datei ist ein englischsprachiger PayPal-Export; "
                                        "Umbuchar liest deutschsprachige Exporte (in PayPal die "
                                        "Sprache auf Deutsch stellen und die Datei erneut "
                                        "herunterladen)."));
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

    // A value of the record cut last, or nothing when the header has no such column.
    std::optional<QStringView> ifColumn(Spalte spalte, QString& scratch)
    {
        if (numberOf(m_spalten, spalte) == 0)
            return std::nullopt;
        return value(spalte, scratch);
    }

    void checkRow(qsizetype i)
    {
        cut(i, m_check);
        const std::optional<QDate> datum = parseDate(value(Spalte::Datum));
        if (!datum)
            refuseDate(i, value(Spalte::Datum));
        const std::optional<Betragswert> brutto = amountValue(value(Spalte::Brutto));
        if (!brutto)
            refuseAmount(i, value(Spalte::Brutto));

        const std::optional<QStringView> waehrung = ifColumn(Spalte::Waehrung, m_scratch2);
        m_euroGesehen = m_euroGesehen || (waehrung && istEuro(*waehrung));
        switch (befund(ifColumn(Spalte::Auswirkung, m_scratch), waehrung)) {
        case Zeilenbefund::Memo:
            ++m_uebersicht.memo;
            return;
        case Zeilenbefund::FremdeWaehrung:
            ++m_uebersicht.fremdeWaehrung;
            m_fremdeZeilen.append(i);
            return;
        case Zeilenbefund::Gebucht:
            break;
        }

        quint8 merkmale = Gebucht;
        Betragswert bewegung = *brutto;
        if (const std::optional<Betragswert> gebuehr = readFee(i); hatGebuehr(gebuehr)) {
            merkmale |= MitGebuehr;
            ++m_uebersicht.gebuehren;
            ++m_uebersicht.buchungen;
            add(bewegung, *gebuehr);
        }
        ++m_uebersicht.buchungen;
        add(m_summe, bewegung);
        if (m_spalten.guthaben > 0)
            followBalance(*datum, bewegung);
        if (const auto bezug = ifColumn(Spalte::ZugehoerigerCode, m_scratch);
            bezug && !transaktionscode(*bezug).isEmpty())
            merkmale |= MitBezug;
        if (m_store.zeilen().at(i).size() > m_immerPassend || m_store.enthaeltNull(i))
            merkmale |= GenauPruefen;
        m_merkmale[i] = char(merkmale);
    }

    // The fee of the record cut last; nothing for an empty value or a header without a fee.
    std::optional<Betragswert> readFee(qsizetype i)
    {
        const std::optional<QStringView> text = ifColumn(Spalte::Gebuehr, m_scratch);
        if (!text || trimmedView(*text).isEmpty())
            return std::nullopt;
        const std::optional<Betragswert> gebuehr = amountValue(*text);
        if (!gebuehr)
            refuseFee(i, *text);
        return gebuehr;
    }

    static void add(Betragswert& sum, const Betragswert& summand)
    {
        sum.zuGross =
            sum.zuGross || summand.zuGross ||
            __builtin_add_overflow(sum.hundertstel, summand.hundertstel, &sum.hundertstel);
    }

    // Hands the record cut last, a booked one of that date, to the balance's course.
    void followBalance(QDate datum, const Betragswert& bewegung)
    {
        std::optional<int> sekunden = 0;
        if (const auto uhrzeit = ifColumn(Spalte::Uhrzeit, m_scratch);
            uhrzeit && !trimmedView(*uhrzeit).isEmpty())
            sekunden = parseTimeOfDay(*uhrzeit);
        const std::optional<Betragswert> guthaben = amountValue(value(Spalte::Guthaben));
        if (!sekunden || !guthaben || guthaben->zuGross || bewegung.zuGross) {
            m_verlauf.nichtPruefbar();
            return;
        }
        m_verlauf.zeile(datum.toJulianDay() * 86400 + *sekunden, guthaben->hundertstel,
                        bewegung.hundertstel);
    }

    // Where the file holds rows in other currencies: which of them a euro row covers, and
    // which euro rows are the euro side of a conversion and book under the foreign row's name.
    void linkForeignRows()
    {
        // The foreign rows by their code and by the code they name, each in file order. A code
        // may stand on several rows: a cart item carries its payment's code.
        QHash<QString, QList<qsizetype>> nachCode;
        QHash<QString, QList<qsizetype>> nachBezug;
        for (const qsizetype f : std::as_const(m_fremdeZeilen)) {
            cut(f, m_codes);
            if (const QStringView code = transaktionscode(value(Spalte::Transaktionscode));
                !code.isEmpty())
                nachCode[code.toString()].append(f);
            if (const QStringView bezug = transaktionscode(value(Spalte::ZugehoerigerCode));
                !bezug.isEmpty())
                nachBezug[bezug.toString()].append(f);
        }

        // Most related codes name a row in euros (a top-up names its payment): a hash of the
        // foreign rows' codes tells them apart without a text made for each.
        QSet<size_t> fremdeCodes;
        for (const auto* codes : {&nachCode, &nachBezug})
            for (auto it = codes->cbegin(); it != codes->cend(); ++it)
                fremdeCodes.insert(qHash(QStringView(it.key())));

        QSet<qsizetype> gedeckt;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (!(merkmale(i) & MitBezug))
                continue;
            cut(i, m_bezugPass);
            if (!fremdeCodes.contains(qHash(transaktionscode(value(Spalte::ZugehoerigerCode)))))
                continue;
            cut(i, m_codes);
            const QString bezug = transaktionscode(value(Spalte::ZugehoerigerCode)).toString();
            const QList<qsizetype> genannt = nachCode.value(bezug);
            for (const qsizetype f : genannt)
                gedeckt.insert(f);
            for (const qsizetype f : nachBezug.value(bezug))
                gedeckt.insert(f);
            if (!genannt.isEmpty() && istWaehrungsumrechnung(value(Spalte::Art))) {
                m_herkunft.insert(i, genannt.first());
                m_merkmale[i] = char(merkmale(i) | Gefaltet | GenauPruefen);
            }
        }

        for (const qsizetype f : std::as_const(m_fremdeZeilen))
            if (!gedeckt.contains(f))
                countWithoutEuroSide(f);
    }

    void countWithoutEuroSide(qsizetype f)
    {
        cut(f, m_codes);
        const QString waehrung = trimmedView(value(Spalte::Waehrung)).toString();
        auto summe =
            std::find_if(m_uebersicht.ohneEuroSeite.begin(), m_uebersicht.ohneEuroSeite.end(),
                         [&](const Waehrungssumme& s) { return s.waehrung == waehrung; });
        if (summe == m_uebersicht.ohneEuroSeite.end()) {
            m_uebersicht.ohneEuroSeite.append(Waehrungssumme{waehrung});
            summe = m_uebersicht.ohneEuroSeite.end() - 1;
        }
        ++summe->zeilen;
        Betragswert sum{summe->hundertstel, summe->zuGross};
        add(sum, amountValue(value(Spalte::Brutto)).value_or(Betragswert{0, true}));
        summe->hundertstel = sum.hundertstel;
        summe->zuGross = sum.zuGross;
    }

    [[noreturn]] void refuseWithoutEuro()
    {
        QStringList waehrungen;
        const Pass waehrungPass(m_spalten, {Spalte::Waehrung});
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (isBlank(i))
                continue;
            cut(i, waehrungPass);
            const QString waehrung = trimmedView(value(Spalte::Waehrung)).toString();
            if (!waehrungen.contains(waehrung))
                waehrungen.append(waehrung);
        }
        for (QString& waehrung : waehrungen)
            waehrung = quoted(waehrung);
        const QString letzte = waehrungen.takeLast();
        const QString genannt = waehrungen.isEmpty() ? letzte
                                                     : waehrungen.join(QStringLiteral(", ")) +
                                                           QStringLiteral(" und ") + letzte;
        throw ExportRefused(QStringLiteral("Die Datei enthält keine Zeile in Euro, nur Beträge "
                                           "in %1; Umbuchar bucht nur Euro-Beträge.")
                                .arg(genannt));
    }

    // Every booking that could exceed what a script run carries, or hold a NUL, is built as
    // it will go out and measured.
    void requireEveryBookingFits()
    {
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if ((merkmale(i) & (Gebucht | GenauPruefen)) != (Gebucht | GenauPruefen))
                continue;
            requireFits(i, build(i));
            if (mitGebuehr(i))
                requireFits(i, buildFee(i));
        }
    }

    void requireFits(qsizetype i, const Buchungssatz& satz) const
    {
        const std::array<QStringView, 8> werte = satz.alsAnsichten();
        for (qsizetype k = 0; k < 8; ++k)
            if (werte[k].contains(QChar(u'\0')))
                throw ExportRefused(line(i), QStringLiteral("%1 enthält ein Nullzeichen, das "
                                                            "sich nicht an das Buchungsskript "
                                                            "übergeben lässt.")
                                                 .arg(QString::fromUtf8(wertnamen[k])));
        for (qsizetype k = 0; k < 8; ++k)
            if (const qsizetype bytes = wertBytes(werte[k]); bytes > m_grenzen.wertBytes)
                throw ExportRefused(line(i), QStringLiteral("%1 ist mit %2 Byte zu lang für "
                                                            "einen Lauf des Buchungsskripts "
                                                            "(höchstens %3 Byte).")
                                                 .arg(QString::fromUtf8(wertnamen[k]))
                                                 .arg(bytes - 1)
                                                 .arg(m_grenzen.wertBytes - 1));
        if (const qsizetype bytes = satzBytes(werte); bytes > m_grenzen.satzBytes)
            throw ExportRefused(line(i), QStringLiteral("Die Werte der Buchung sind zusammen "
                                                        "zu lang für einen Lauf des "
                                                        "Buchungsskripts (%1 von höchstens %2 "
                                                        "Byte).")
                                             .arg(bytes)
                                             .arg(m_grenzen.satzBytes));
    }

    void gleicheGuthabenAb()
    {
        if (m_spalten.guthaben == 0) {
            m_uebersicht.abgleich = Abgleich::OhneGuthaben;
            return;
        }
        const std::optional<qint64> aenderung = m_verlauf.aenderung();
        if (!aenderung || m_summe.zuGross) {
            m_uebersicht.abgleich = Abgleich::NichtPruefbar;
            return;
        }
        m_uebersicht.guthabenAenderung = *aenderung;
        m_uebersicht.abgleich =
            *aenderung == m_summe.hundertstel ? Abgleich::Stimmt : Abgleich::WeichtAb;
    }

    // Cuts record i into the fields `pass` reads, for value() to take them from.
    void cut(qsizetype i, const Pass& pass)
    {
        cutColumns(m_store.zeilen().at(i), pass.columns(), m_fields, m_separator);
        m_pass = &pass;
    }

    // The value of a column of the record cut last: a view where one serves, else `scratch`.
    // A column not in the header, or beyond the record's end, is empty.
    QStringView value(Spalte spalte, QString& scratch)
    {
        const qsizetype slot = m_pass->slot(spalte);
        return fieldValue(slot >= 0 ? m_fields[slot] : QStringView(), scratch);
    }
    QStringView value(Spalte spalte) { return value(spalte, m_scratch); }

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
        throw ExportRefused(line(i),
                            QStringLiteral("%1 ist kein gültiges Datum.").arg(quoted(value)));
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

    [[noreturn]] void refuseFee(qsizetype i, QStringView value) const
    {
        throw ExportRefused(line(i),
                            QStringLiteral("%1 ist keine gültige Gebühr.").arg(quoted(value)));
    }

    const QString& m_kontoname;
    const Zeilenspeicher& m_store;
    const Uebergabegrenzen m_grenzen;
    char16_t m_separator = u',';
    Spaltenindex m_spalten;
    Pass m_check;
    Pass m_build;
    Pass m_herkunftPass;
    Pass m_gebuehrPass;
    Pass m_bezugPass;
    Pass m_codes;
    RawFields m_fields; // the record cut last, as the pass of m_pass reads it
    const Pass* m_pass = nullptr;
    Buchungssatz m_satz;
    Betrag m_betrag;
    Betrag m_gebuehr;
    QString m_scratch;  // a field's value where it could not be a view of the record
    QString m_scratch2; // the same for a second value needed at once

    QByteArray m_merkmale;        // a Merkmal set for each record
    qsizetype m_immerPassend = 0; // records up to this size need no measuring
    bool m_euroGesehen = false;
    QList<qsizetype> m_fremdeZeilen;        // the rows skipped for their currency
    QHash<qsizetype, qsizetype> m_herkunft; // a folded row, and the foreign row it books as
    Uebersicht m_uebersicht;
    Betragswert m_summe;
    Guthabenverlauf m_verlauf;
};

} // namespace

ExportRefused::ExportRefused(qint64 zeile, const QString& problem)
    : UmbucharError(QStringLiteral("Zeile %1: %2").arg(zeile).arg(problem)), m_zeile(zeile)
{
}

ExportRefused::ExportRefused(const QString& problem) : UmbucharError(problem), m_zeile(0)
{
}

SendAborted::SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, const QString& grund)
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
                           const Lieferung& lieferung, const ShouldContinue& weiter,
                           const Nachfrage& nachfrage, const Uebergabegrenzen& grenzen)
{
    Construction construction(kontoname, store, grenzen);
    const Uebersicht uebersicht = construction.check();
    if (nachfrage && !nachfrage(uebersicht))
        return 0;

    const qsizetype gesamt = uebersicht.buchungen;
    qsizetype uebergeben = 0;
    const auto handOver = [&](qsizetype i, const Buchungssatz& satz) {
        try {
            lieferung(satz);
        } catch (const UmbucharError& failure) {
            throw SendAborted(uebergeben, gesamt, construction.line(i), failure.message());
        }
        ++uebergeben;
    };
    for (qsizetype i = 1; i <= store.anz_zeilen(); ++i) {
        if (!construction.istGebucht(i))
            continue;
        if (weiter && !weiter(uebergeben, gesamt))
            break;
        handOver(i, construction.build(i));
        if (construction.mitGebuehr(i))
            handOver(i, construction.buildFee(i));
    }
    return uebergeben;
}

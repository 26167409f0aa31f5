#include "Buchungsplan.h"

#include "Betrag.h"
#include "CsvRow.h"
#include "Datum.h"
#include "Exportpruefung.h"
#include "Fields.h"
#include "Satzbau.h"
#include "Spaltenindex.h"
#include "Uebergabeprobe.h"
#include "Zeilenfakten.h"

#include <algorithm>
#include <limits>

namespace {

RecordCutter cutterFor(const Zeilenspeicher& store)
{
    if (store.istLeer())
        throw UmbucharError(
            QStringLiteral("Es ist keine Exportdatei geladen. Bitte die Datei erneut auswählen."));
    requireClosedQuotes(store, 0);
    const Satz header = store.satz(0);
    const char separator = separatorOf(header.bytes);
    return RecordCutter(store, separator, findColumns(header, separator));
}

// Which bookings go out, by their number in hand-off order; all where nothing was chosen.
QList<bool> waehle(const Auswahl& auswahl, const Buchungsplan& plan)
{
    if (!auswahl.waehle)
        return {};
    const QList<Schluessel> schluessel = plan.schluessel();
    QList<bool> gewaehlt = auswahl.waehle(schluessel);
    if (!gewaehlt.isEmpty())
        gewaehlt.resize(schluessel.size(), false);
    return gewaehlt;
}

// Hands the chosen bookings over one after another, a row's fee booking right after its
// booking, and asks `weiter` before each row.
class HandOver
{
public:
    HandOver(Satzbau& satzbau, const Befunde& befunde, const RecordCutter& cutter,
             const Auswahl& auswahl, QList<bool> gewaehlt)
        : m_satzbau(satzbau), m_befunde(befunde), m_cutter(cutter), m_auswahl(auswahl),
          m_gewaehlt(std::move(gewaehlt)),
          m_gesamt(m_gewaehlt.isEmpty() ? befunde.uebersicht.buchungen : m_gewaehlt.count(true))
    {
    }

    qsizetype run(const Lieferung& lieferung, const ShouldContinue& weiter)
    {
        for (qsizetype i = 1; i < m_befunde.merkmale.size(); ++i) {
            if (!m_befunde.hat(i, Gebucht))
                continue;
            const bool mitGebuehr = m_befunde.hat(i, MitGebuehr);
            QList<qsizetype> nummern;
            for (qsizetype n = m_nummer; n < m_nummer + (mitGebuehr ? 2 : 1); ++n) {
                if (gewaehlt(n))
                    nummern.append(n);
            }
            if (nummern.isEmpty()) {
                m_nummer += mitGebuehr ? 2 : 1;
                continue;
            }
            if (weiter && !weiter(m_uebergeben, m_gesamt))
                break;
            if (!notiert(i, nummern)) {
                m_nummer += mitGebuehr ? 2 : 1;
                continue;
            }
            one(i, lieferung, false);
            if (mitGebuehr)
                one(i, lieferung, true);
        }
        return m_uebergeben;
    }

private:
    bool gewaehlt(qsizetype nummer) const { return m_gewaehlt.isEmpty() || m_gewaehlt.at(nummer); }

    // Whether the row's chosen bookings may go: a record that cannot note them stops the send
    // before them, since a booking that went out unnoted would go out again next time.
    bool notiert(qsizetype i, const QList<qsizetype>& nummern)
    {
        if (!m_auswahl.notieren)
            return true;
        try {
            return m_auswahl.notieren(nummern);
        } catch (const UmbucharError& failure) {
            throw SendAborted(m_uebergeben, m_gesamt, m_cutter.line(i), nummern.first() != m_nummer,
                              failure.message(), SendAborted::Anlass::Aufzeichnung,
                              nummern.size() == 2);
        }
    }

    void one(qsizetype i, const Lieferung& lieferung, bool gebuehr)
    {
        const qsizetype nummer = m_nummer++;
        if (!gewaehlt(nummer))
            return;
        const Buchungssatz& satz = gebuehr ? m_satzbau.buildFee(i) : m_satzbau.build(i);
        if (m_auswahl.beginnt)
            m_auswahl.beginnt(nummer);
        try {
            lieferung(satz);
        } catch (const UmbucharError& failure) {
            throw SendAborted(m_uebergeben, m_gesamt, m_cutter.line(i), gebuehr, failure.message());
        }
        ++m_uebergeben;
        if (m_auswahl.uebergeben)
            m_auswahl.uebergeben(nummer);
    }

    Satzbau& m_satzbau;
    const Befunde& m_befunde;
    const RecordCutter& m_cutter;
    const Auswahl& m_auswahl;
    const QList<bool> m_gewaehlt;
    const qsizetype m_gesamt;
    qsizetype m_nummer = 0; // of the booking at hand, in hand-off order
    qsizetype m_uebergeben = 0;
};

QString abbruchText(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, bool gebuehr,
                    const QString& grund, SendAborted::Anlass anlass, bool mitGebuehr)
{
    const QString welche = gebuehr ? QStringLiteral("der Gebühr zu Zeile %1").arg(zeile)
                                   : QStringLiteral("der Buchung aus Zeile %1").arg(zeile);
    const QString davor =
        QStringLiteral("davor %1 %2 von %3 Buchungen übergeben.")
            .arg(uebergeben == 1 ? QStringLiteral("wurde") : QStringLiteral("wurden"))
            .arg(uebergeben)
            .arg(gesamt);
    if (anlass == SendAborted::Anlass::Aufzeichnung && mitGebuehr)
        return QStringLiteral("Die Buchung aus Zeile %1 und ihre Gebühr ließen sich nicht "
                              "aufzeichnen und wurden darum nicht übergeben; %2 %3")
            .arg(QString::number(zeile), davor, grund);
    if (anlass == SendAborted::Anlass::Aufzeichnung)
        return QStringLiteral("%1 ließ sich nicht aufzeichnen und wurde darum nicht übergeben; "
                              "%2 %3")
            .arg(gebuehr ? QStringLiteral("Die Gebühr zu Zeile %1").arg(zeile)
                         : QStringLiteral("Die Buchung aus Zeile %1").arg(zeile),
                 davor, grund);
    return QStringLiteral("Die Übergabe brach bei %1 ab; %2 %3").arg(welche, davor, grund);
}

QString textOf(RecordCutter& cutter, Spalte spalte)
{
    QString text;
    cutter.writeValue(spalte, text);
    return text;
}

} // namespace

SendAborted::SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, bool gebuehr,
                         const QString& grund, Anlass anlass, bool mitGebuehr)
    : UmbucharError(abbruchText(uebergeben, gesamt, zeile, gebuehr, grund, anlass, mitGebuehr)),
      m_uebergeben(uebergeben), m_zeile(zeile), m_gebuehr(gebuehr)
{
}

Buchungsplan::Buchungsplan(const QString& kontoname, const Zeilenspeicher& store,
                           const Uebergabegrenzen& grenzen)
    : m_kontoname(kontoname), m_cutter((requireKontonameFits(kontoname, grenzen), cutterFor(store)))
{
    m_befunde = pruefeExport(m_cutter, store, immerPassend(kontoname, grenzen));
    Satzbau satzbau(m_kontoname, m_cutter, m_befunde);
    requireEveryBookingFits(satzbau, m_befunde, m_cutter, grenzen);
    // A store of more records than four bytes can count would take far more memory than any
    // machine that runs this has.
    if (store.anzahl() > qsizetype(std::numeric_limits<quint32>::max()))
        throw UmbucharError(QStringLiteral("Die Datei hat zu viele Zeilen."));
    for (qsizetype i = 1; i <= store.anz_zeilen(); ++i)
        if (!m_cutter.isBlank(i))
            m_saetze.append(quint32(i));
}

Zeilenbefund Buchungsplan::befund(qsizetype zeile) const
{
    switch (m_befunde.grund(satz(zeile))) {
    case GrundMemo:
        return Zeilenbefund::Memo;
    case GrundFremdeWaehrung:
        return Zeilenbefund::FremdeWaehrung;
    case GrundOhneWirkung:
        return Zeilenbefund::OhneWirkung;
    default:
        return Zeilenbefund::Gebucht;
    }
}

namespace {

const Kettenbruch* bruchAn(const QList<Kettenbruch>& brueche, qsizetype index)
{
    const auto it = std::lower_bound(brueche.cbegin(), brueche.cend(), index,
                                     [](const Kettenbruch& b, qsizetype i) { return b.index < i; });
    return it != brueche.cend() && it->index == index ? &*it : nullptr;
}

} // namespace

Pruefmarke Buchungsplan::marke(qsizetype zeile) const
{
    const Abgleich abgleich = uebersicht().abgleich;
    const qsizetype i = satz(zeile);
    // Where the export's balance cannot be followed at all, no row's step says anything.
    if ((abgleich != Abgleich::Stimmt && abgleich != Abgleich::WeichtAb) ||
        !m_befunde.hat(i, InKette))
        return Pruefmarke::NichtPruefbar;
    return bruchAn(m_befunde.brueche, i) ? Pruefmarke::Bruch : Pruefmarke::Stimmt;
}

QString Buchungsplan::pruefung(qsizetype zeile) const
{
    switch (marke(zeile)) {
    case Pruefmarke::Stimmt:
        return QStringLiteral("✓");
    case Pruefmarke::NichtPruefbar:
        return QStringLiteral("nicht prüfbar");
    case Pruefmarke::Bruch:
        break;
    }
    const Kettenbruch& b = *bruchAn(m_befunde.brueche, satz(zeile));
    return bruchSatz({dateizeile(zeile), b.bucht, b.schritt, b.gebuehrWidersprichtNetto});
}

qsizetype Buchungsplan::buchungsnummer(qsizetype zeile) const
{
    const qsizetype i = satz(zeile);
    if (!m_befunde.hat(i, Gebucht))
        return -1;
    qsizetype nummer = 0;
    for (qsizetype k = 1; k < i; ++k)
        if (m_befunde.hat(k, Gebucht))
            nummer += m_befunde.hat(k, MitGebuehr) ? 2 : 1;
    return nummer;
}

Planfakten Buchungsplan::fakten(qsizetype zeile) const
{
    const qsizetype i = satz(zeile);
    Planfakten f;
    f.zeile = m_cutter.line(i);
    const Pass pass(m_cutter.spalten(),
                    {Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto,
                     Spalte::Verwendungszweck, Spalte::Uhrzeit, Spalte::Waehrung});
    m_cutter.cut(i, pass);
    // The check read every date and amount already.
    m_cutter.read(Spalte::Datum, [&f](auto text) { return reformatDate(text, f.datum); });
    f.betrag = m_cutter.read(Spalte::Brutto, [](auto text) { return amountValue(text); })
                   .value_or(Betragswert{});
    f.uhrzeit = m_cutter.value(Spalte::Uhrzeit).trimmed().toString();
    const QStringView waehrung = m_cutter.value(Spalte::Waehrung).trimmed();
    f.waehrung =
        waehrung.isEmpty() || istEuro(waehrung) ? QStringLiteral("€") : waehrung.toString();
    if (m_befunde.hat(i, Gefaltet))
        m_cutter.cut(m_befunde.herkunft.value(i), pass);
    f.art = textOf(m_cutter, Spalte::Art);
    f.name = textOf(m_cutter, Spalte::Name);
    f.verwendungszweck = textOf(m_cutter, Spalte::Verwendungszweck);
    if (m_befunde.hat(i, Gebucht) && f.art.isEmpty())
        f.art = artOhneAngabe;
    if (m_befunde.hat(i, MitGebuehr)) {
        // The cutter keeps the pass it cut with until the facts are read: it must outlive them.
        const Pass gebuehrPass = faktenPass(m_cutter);
        m_cutter.cut(i, gebuehrPass);
        f.gebuehr = gebuehrBetrag(liesFakten(m_cutter, i));
    }
    return f;
}

QList<Schluessel> Buchungsplan::schluessel() const
{
    return buchungsschluessel(m_cutter, m_befunde);
}

qsizetype Buchungsplan::uebergib(const Lieferung& lieferung, const ShouldContinue& weiter,
                                 const Auswahl& auswahl) const
{
    Satzbau satzbau(m_kontoname, m_cutter, m_befunde);
    HandOver handOver(satzbau, m_befunde, m_cutter, auswahl, waehle(auswahl, *this));
    return handOver.run(lieferung, weiter);
}

void schreibeVorschau(const Buchungsplan& plan,
                      const std::function<void(const QByteArray& block)>& schreiben)
{
    constexpr qsizetype blockgroesse = qsizetype(1) << 20;
    QByteArray block("datum,datum2,betrag,von_konto,an_konto,art,name,verwendungszweck\n");
    block.reserve(blockgroesse + blockgroesse / 16);
    plan.uebergib([&](const Buchungssatz& satz) {
        appendCsvRow(block, satz.alsAnsichten());
        if (block.size() >= blockgroesse) {
            schreiben(block);
            block.truncate(0); // keeps its memory for the next rows
        }
    });
    schreiben(block);
}

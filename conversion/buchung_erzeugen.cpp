#include "buchung_erzeugen.h"

#include "Buchungsschluessel.h"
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
    requireClosedQuotes(store, 0);
    const Satz header = store.satz(0);
    const char separator = separatorOf(header.bytes);
    return RecordCutter(store, separator, findColumns(header, separator));
}

// Which bookings go out, by their number in hand-off order; all where nothing was chosen.
QList<bool> waehle(const Auswahl& auswahl, RecordCutter& cutter, const Befunde& befunde)
{
    if (!auswahl.waehle)
        return {};
    const QList<Schluessel> schluessel = buchungsschluessel(cutter, befunde);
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

} // namespace

namespace {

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

} // namespace

SendAborted::SendAborted(qsizetype uebergeben, qsizetype gesamt, qint64 zeile, bool gebuehr,
                         const QString& grund, Anlass anlass, bool mitGebuehr)
    : UmbucharError(abbruchText(uebergeben, gesamt, zeile, gebuehr, grund, anlass, mitGebuehr)),
      m_uebergeben(uebergeben), m_zeile(zeile), m_gebuehr(gebuehr)
{
}

qsizetype buchung_erzeugen(const QString& kontoname, const Zeilenspeicher& store,
                           const Lieferung& lieferung, const ShouldContinue& weiter,
                           const Nachfrage& nachfrage, const Uebergabegrenzen& grenzen,
                           const Auswahl& auswahl)
{
    requireKontonameFits(kontoname, grenzen);
    RecordCutter cutter = cutterFor(store);
    const Befunde befunde = pruefeExport(cutter, store, immerPassend(kontoname, grenzen));
    Satzbau satzbau(kontoname, cutter, befunde);
    requireEveryBookingFits(satzbau, befunde, cutter, grenzen);
    if (nachfrage && !nachfrage(befunde.uebersicht))
        return 0;
    HandOver handOver(satzbau, befunde, cutter, auswahl, waehle(auswahl, cutter, befunde));
    return handOver.run(lieferung, weiter);
}

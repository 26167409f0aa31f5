#include "Exportpruefung.h"

#include "Buchungsregeln.h"
#include "ExportRefused.h"
#include "Guthabenkette.h"
#include "RecordCutter.h"
#include "VisibleText.h"
#include "Waehrungsumrechnung.h"
#include "Zeilenfakten.h"
#include "Zeilenspeicher.h"

#include <QStringList>

namespace {

class Pruefung
{
public:
    Pruefung(RecordCutter& cutter, const Zeilenspeicher& store, qsizetype immerPassend)
        : m_cutter(cutter), m_store(store), m_immerPassend(immerPassend),
          m_faktenPass(faktenPass(cutter))
    {
    }

    Befunde pruefe()
    {
        qsizetype datenzeilen = 0;
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (m_cutter.isBlank(i))
                continue;
            if (datenzeilen++ == 0)
                requireColumns();
            requireClosedQuotes(m_store, i);
            m_cutter.cut(i, m_faktenPass);
            pruefeZeile(i, liesFakten(m_cutter, i));
        }
        if (datenzeilen > 0 && m_cutter.hat(Spalte::Waehrung) && !m_euroGesehen)
            refuseWithoutEuro();
        Guthabenkette::Ergebnis kette =
            m_kette.pruefe(m_gebuehrenOhneVorzeichen > m_gebuehrenMitVorzeichen);
        // Where the balances cannot order the doubled hour, its time cannot be read either.
        kette.brueche.removeIf([this](const Kettenbruch& b) {
            if (b.mehrdeutig)
                unlesbar(b.index, Unlesbar::Zeitumstellung);
            return b.mehrdeutig;
        });
        for (const qsizetype i : kette.ohneWirkung)
            nichtGebucht(i);
        verknuepfeFremdeZeilen(m_cutter, m_fremdeZeilen, m_befunde);
        Uebersicht& u = m_befunde.uebersicht;
        u.summe = m_summe.hundertstel;
        u.summeZuGross = m_summe.zuGross;
        gleicheAb(kette);
        return std::move(m_befunde);
    }

private:
    void pruefeZeile(qsizetype i, const Zeilenfakten& f)
    {
        Uebersicht& u = m_befunde.uebersicht;
        m_euroGesehen = m_euroGesehen || f.euro;
        switch (befund(f)) {
        case Zeilenbefund::Memo:
            ++u.memo;
            m_befunde.merke(i, GrundMemo);
            folgeGuthaben(i, f, 0, false);
            return;
        case Zeilenbefund::FremdeWaehrung:
            ++u.fremdeWaehrung;
            m_befunde.merke(i, GrundFremdeWaehrung);
            m_fremdeZeilen.append({i, bewegung(f)});
            return;
        case Zeilenbefund::OhneWirkung:
            ++u.ohneWirkung;
            m_befunde.merke(i, GrundOhneWirkung);
            return;
        case Zeilenbefund::Gebucht:
            break;
        }

        quint8 merkmale = Gebucht;
        if (hatGebuehr(f)) {
            merkmale |= MitGebuehr;
            ++u.gebuehren;
            ++u.buchungen;
        }
        ++u.buchungen;
        m_befunde.merke(i, 0);
        const Betragswert bewegt = bewegung(f);
        addiere(m_summe, bewegt);
        if (bewegt.zuGross)
            m_zuGross = true;
        else
            folgeGuthaben(i, f, bewegt.hundertstel, mayBeWithoutEffect(f));
        if (f.mitBezug)
            merkmale |= MitBezug;
        if (m_store.satz(i).bytes.size() > m_immerPassend || m_store.enthaeltNull(i))
            merkmale |= GenauPruefen;
        m_befunde.setze(i, merkmale);
    }

    // Hands a euro row to the balance chain, or notes why it cannot take it.
    void folgeGuthaben(qsizetype i, const Zeilenfakten& f, qint64 bucht, bool vielleichtOhneWirkung)
    {
        if (!f.euro)
            return;
        switch (f.guthabenangabe) {
        case Guthabenangabe::OhneSpalte:
            return;
        case Guthabenangabe::OhneWert:
        case Guthabenangabe::Platzhalter:
            // A memo row (an item under its payment, say) need not name one.
            if (bucht != 0 || vielleichtOhneWirkung)
                unlesbar(i, Unlesbar::KeinGuthaben);
            return;
        case Guthabenangabe::Unlesbar:
            unlesbar(i, Unlesbar::Guthaben);
            return;
        case Guthabenangabe::Wert:
            break;
        }
        if (!f.zeitpunkt) {
            unlesbar(i, Unlesbar::Uhrzeit);
            return;
        }
        const Gebuehrschreibung schreibung = gebuehrSchreibung(f);
        m_gebuehrenMitVorzeichen += schreibung == Gebuehrschreibung::MitVorzeichen;
        m_gebuehrenOhneVorzeichen += schreibung == Gebuehrschreibung::OhneVorzeichen;
        m_befunde.setze(i, InKette);
        m_kette.glied(i, *f.zeitpunkt, f.guthaben, bucht, vielleichtOhneWirkung,
                      schreibung == Gebuehrschreibung::Widerspruch ||
                          schreibung == Gebuehrschreibung::OhneVorzeichen,
                      schreibung == Gebuehrschreibung::Widerspruch ||
                          schreibung == Gebuehrschreibung::MitVorzeichen,
                      f.zeitMehrdeutig);
    }

    void unlesbar(qsizetype i, Unlesbar::Was was)
    {
        Uebersicht& u = m_befunde.uebersicht;
        if (u.unlesbar.size() < Uebersicht::genannteStellen)
            u.unlesbar.append({m_cutter.line(i), was});
        ++u.unlesbarZahl;
    }

    // A booked row that the balance shows to have moved nothing.
    void nichtGebucht(qsizetype i)
    {
        Uebersicht& u = m_befunde.uebersicht;
        m_cutter.cut(i, m_faktenPass);
        const Zeilenfakten f = liesFakten(m_cutter, i);
        const qsizetype gebuehr = m_befunde.hat(i, MitGebuehr) ? 1 : 0;
        u.buchungen -= 1 + gebuehr;
        u.gebuehren -= gebuehr;
        ++u.ohneWirkung;
        m_summe.zuGross =
            m_summe.zuGross || __builtin_sub_overflow(m_summe.hundertstel, bewegung(f).hundertstel,
                                                      &m_summe.hundertstel);
        m_befunde.merke(i, quint8(GrundOhneWirkung | (m_befunde.hat(i, InKette) ? InKette : 0)));
    }

    void gleicheAb(const Guthabenkette::Ergebnis& kette)
    {
        Uebersicht& u = m_befunde.uebersicht;
        if (!m_cutter.hat(Spalte::Guthaben)) {
            u.abgleich = Abgleich::OhneGuthaben;
            return;
        }
        qint64 aenderung = 0;
        if (u.unlesbarZahl > 0 || m_summe.zuGross || m_zuGross || kette.zuGross ||
            __builtin_sub_overflow(kette.schluss, kette.anfang, &aenderung)) {
            u.abgleich = Abgleich::NichtPruefbar;
            return;
        }
        u.guthabenAenderung = aenderung;
        u.bruchzahl = kette.brueche.size();
        m_befunde.brueche = kette.brueche;
        for (const Kettenbruch& b : kette.brueche)
            if (b.schritt == 0 && b.bucht != 0 && !b.gebuehrWidersprichtNetto)
                ++u.ohneBewegung;
        for (qsizetype k = 0; k < std::min(u.bruchzahl, Uebersicht::genannteStellen); ++k) {
            const Kettenbruch& b = kette.brueche.at(k);
            u.brueche.append(
                {m_cutter.line(b.index), b.bucht, b.schritt, b.gebuehrWidersprichtNetto});
        }
        u.abgleich = u.bruchzahl == 0 && aenderung == m_summe.hundertstel ? Abgleich::Stimmt
                                                                          : Abgleich::WeichtAb;
    }

    void requireColumns() const
    {
        const Spaltenindex& spalten = m_cutter.spalten();
        if (spalten.datum == 0 && spalten.englischeTitel)
            throw ExportRefused(
                m_cutter.line(0),
                QStringLiteral("Die Datei ist ein englischsprachiger PayPal-Export; Umbuchar "
                               "liest deutschsprachige Exporte (in PayPal die Sprache auf "
                               "Deutsch stellen und die Datei erneut herunterladen)."));
        if (spalten.datum == 0)
            throw ExportRefused(m_cutter.line(0),
                                QStringLiteral("Die Kopfzeile hat keine Spalte „Datum“."));
        if (spalten.brutto == 0)
            throw ExportRefused(m_cutter.line(0),
                                QStringLiteral("Die Kopfzeile hat keine Spalte „Brutto“."));
    }

    [[noreturn]] void refuseWithoutEuro()
    {
        QStringList waehrungen;
        const Pass waehrungPass(m_cutter.spalten(), {Spalte::Waehrung});
        for (qsizetype i = 1; i <= m_store.anz_zeilen(); ++i) {
            if (m_cutter.isBlank(i))
                continue;
            m_cutter.cut(i, waehrungPass);
            const QString waehrung = m_cutter.value(Spalte::Waehrung).trimmed().toString();
            if (!waehrungen.contains(waehrung))
                waehrungen.append(waehrung);
        }
        for (QString& waehrung : waehrungen)
            waehrung = quotedValue(waehrung);
        const QString letzte = waehrungen.takeLast();
        const QString genannt = waehrungen.isEmpty() ? letzte
                                                     : waehrungen.join(QStringLiteral(", ")) +
                                                           QStringLiteral(" und ") + letzte;
        throw ExportRefused(QStringLiteral("Die Datei enthält keine Zeile in Euro, nur Beträge "
                                           "in %1; Umbuchar bucht nur Euro-Beträge.")
                                .arg(genannt));
    }

    RecordCutter& m_cutter;
    const Zeilenspeicher& m_store;
    const qsizetype m_immerPassend;
    const Pass m_faktenPass;
    Befunde m_befunde;
    bool m_euroGesehen = false;
    bool m_zuGross = false; // a booked row moves more than can be added up
    QList<FremdeZeile> m_fremdeZeilen;
    Betragswert m_summe;
    Guthabenkette m_kette;
    // The fee rows that write their fee with its sign, and those that write it without.
    qsizetype m_gebuehrenMitVorzeichen = 0;
    qsizetype m_gebuehrenOhneVorzeichen = 0;
};

} // namespace

void requireClosedQuotes(const Zeilenspeicher& store, qsizetype i)
{
    if (store.anfuehrungOffen(i))
        throw ExportRefused(store.dateizeile(i), QStringLiteral("Ein Anführungszeichen wird bis "
                                                                "zum Ende der Datei nicht "
                                                                "geschlossen."));
}

Befunde pruefeExport(RecordCutter& cutter, const Zeilenspeicher& store, qsizetype immerPassend)
{
    return Pruefung(cutter, store, immerPassend).pruefe();
}

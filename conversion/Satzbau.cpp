#include "Satzbau.h"

#include "Buchungsregeln.h"
#include "Datum.h"
#include "ExportRefused.h"
#include "TextReuse.h"
#include "VisibleText.h"

Satzbau::Satzbau(const QString& kontoname, RecordCutter& cutter, const Befunde& befunde)
    : m_kontoname(kontoname), m_cutter(cutter), m_befunde(befunde),
      m_build(cutter.spalten(),
              {Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto, Spalte::Verwendungszweck}),
      m_herkunft(cutter.spalten(), {Spalte::Name, Spalte::Art, Spalte::Verwendungszweck}),
      m_gebuehr(cutter.spalten(), {Spalte::Brutto, Spalte::Gebuehr, Spalte::Netto})
{
}

const Buchungssatz& Satzbau::build(qsizetype i)
{
    // The check has read every date and amount already: these readings cannot fail.
    m_cutter.cut(i, m_build);
    // The amount's digits go straight into the record's text, which m_betrag lends.
    m_betrag.hundertstel.swap(m_satz.betrag);
    m_cutter.read(Spalte::Brutto, [this](auto text) { return parseAmount(text, m_betrag); });
    m_betrag.hundertstel.swap(m_satz.betrag);
    m_cutter.read(Spalte::Datum, [this](auto text) { return reformatDate(text, m_satz.datum); });
    overwrite(m_satz.datum2, m_satz.datum);
    setzeRichtung(m_satz, m_betrag.ausgehend, m_kontoname);
    if (m_befunde.hat(i, Gefaltet))
        m_cutter.cut(m_befunde.herkunft.value(i), m_herkunft);
    m_cutter.writeValue(Spalte::Art, m_satz.art);
    if (m_satz.art.isEmpty())
        overwrite(m_satz.art, artOhneAngabe);
    m_cutter.writeValue(Spalte::Name, m_satz.name);
    m_cutter.writeValue(Spalte::Verwendungszweck, m_satz.verwendungszweck);
    return m_satz;
}

const Buchungssatz& Satzbau::buildFee(qsizetype i)
{
    readFee(i);
    alsGebuehr(m_satz, m_gebuehrBetrag, m_kontoname);
    return m_satz;
}

// The fee as the rules take it: Netto less Brutto where Netto has a value. Where that is
// the value "Gebühr" writes, its digits are booked as the export writes them.
void Satzbau::readFee(qsizetype i)
{
    m_cutter.cut(i, m_gebuehr);
    Zeilenfakten f;
    f.brutto = amountValue(m_cutter.value(Spalte::Brutto)).value_or(Betragswert{});
    const QStringView gebuehrText = m_cutter.value(Spalte::Gebuehr);
    if (!isNoValue(gebuehrText))
        f.gebuehr = amountValue(gebuehrText);
    if (const QStringView netto = m_cutter.value(Spalte::Netto); !isNoValue(netto))
        f.netto = amountValue(netto);
    const std::optional<Betragswert> gebuehr = gebuehrBetrag(f);
    const bool ausNetto =
        gebuehr && !gebuehr->zuGross && (!f.gebuehr || gebuehrWidersprichtNetto(f));
    if (!ausNetto) {
        if (!parseAmount(gebuehrText, m_gebuehrBetrag))
            throw ExportRefused(
                m_cutter.line(i),
                QStringLiteral("%1 ist keine gültige Gebühr.").arg(quotedValue(gebuehrText)));
        return;
    }
    const qint64 wert = gebuehr->hundertstel;
    const quint64 betrag = wert < 0 ? 0 - quint64(wert) : quint64(wert);
    m_gebuehrBetrag.ausgehend = wert < 0;
    m_gebuehrBetrag.hundertstel =
        QString::number(betrag / 100) + QStringLiteral("%1").arg(betrag % 100, 2, 10, QChar(u'0'));
}

#include "SendRecord.h"

SendRecord::SendRecord(const QString& kontoname) : m_kontoname(kontoname)
{
    try {
        m_protokoll.emplace(Uebergabeprotokoll::standardPfad());
    } catch (const ProtokollFehler& fehler) {
        m_oeffnungsfehler = fehler.message();
    }
}

SendRecord::~SendRecord()
{
    for (const qsizetype nummer : std::as_const(m_notiert))
        zuruecknehmen(nummer);
}

std::optional<QList<bool>> SendRecord::waehle(const QList<Schluessel>& schluessel, Dialogs& dialogs,
                                              QWidget* parent, const QList<bool>& angehakt)
{
    m_schluessel = schluessel;
    // Without ticks every booking is one the user means.
    const auto gemeint = [&angehakt](qsizetype n) {
        return angehakt.isEmpty() || (n < angehakt.size() && angehakt.at(n));
    };
    QList<bool> alleGemeinten;
    if (!angehakt.isEmpty())
        for (qsizetype n = 0; n < schluessel.size(); ++n)
            alleGemeinten.append(gemeint(n));
    m_gewaehlt = angehakt.isEmpty() ? schluessel.size() : alleGemeinten.count(true);
    Vorgeschichte v;
    try {
        if (m_protokoll)
            v = m_protokoll->nachschlagen(m_kontoname, schluessel);
    } catch (const ProtokollFehler& fehler) {
        m_protokoll.reset();
        m_oeffnungsfehler = fehler.message();
    }
    if (!m_protokoll) {
        if (dialogs.askToSend(parent, m_oeffnungsfehler +
                                          QStringLiteral(" Ohne sie lässt sich nicht sagen, "
                                                         "welche Buchungen schon übergeben "
                                                         "wurden, und dieses Senden wird nicht "
                                                         "aufgezeichnet. Trotzdem alle senden?")))
            return alleGemeinten;
        return std::nullopt;
    }
    // What the record knows of the bookings meant: only those make the question.
    Vorgeschichte gemeinte;
    gemeinte.zuletzt = v.zuletzt;
    for (qsizetype n = 0; n < v.stand.size(); ++n)
        if (gemeint(n))
            gemeinte.stand.append(v.stand.at(n));
    const qsizetype neue = gemeinte.anzahl(Uebergabestand::Neu);
    if (neue == gemeinte.stand.size())
        return alleGemeinten;
    switch (dialogs.askToSendAgain(parent, frageNochEinmal(gemeinte, m_kontoname), neue,
                                   gemeinte.stand.size())) {
    case NochEinmal::Alle:
        m_auchBekannte = true;
        return alleGemeinten;
    case NochEinmal::Abbrechen:
        return std::nullopt;
    case NochEinmal::NurNeue:
        break;
    }
    if (neue == 0) // offered only where there are new ones
        return std::nullopt;
    m_gewaehlt = neue;
    QList<bool> auswahl;
    for (qsizetype n = 0; n < v.stand.size(); ++n)
        auswahl.append(gemeint(n) && v.stand.at(n) == Uebergabestand::Neu);
    return auswahl;
}

bool SendRecord::notieren(const QList<qsizetype>& nummern)
{
    if (!m_protokoll)
        return true; // the user chose to send without a record
    QList<Schluessel> buchungen;
    for (const qsizetype nummer : nummern)
        buchungen.append(m_schluessel.at(nummer));
    switch (m_protokoll->beginnen(m_kontoname, buchungen, m_auchBekannte)) {
    case Anspruch::Notiert:
        for (const qsizetype nummer : nummern)
            m_notiert.insert(nummer);
        return true;
    case Anspruch::SchonBekannt:
    case Anspruch::AnderesUmbuchar:
        break;
    }
    m_anderswo += nummern.size();
    return false;
}

void SendRecord::beginnt(qsizetype nummer)
{
    m_laufend = nummer;
    m_notiert.remove(nummer);
}

void SendRecord::uebergeben(qsizetype nummer)
{
    vermerken(nummer, Uebergabestand::Uebergeben);
    m_laufend = -1;
}

void SendRecord::ungewiss()
{
    if (m_laufend >= 0)
        vermerken(m_laufend, Uebergabestand::Ungewiss);
    m_laufend = -1;
    // A booking and its fee are one: the fee noted with an uncertain booking shares its fate,
    // as it does when the program dies during the booking's run, and is not sent alone later.
    for (const qsizetype nummer : std::as_const(m_notiert))
        vermerken(nummer, Uebergabestand::Ungewiss);
    m_notiert.clear();
}

void SendRecord::nichtUebergeben()
{
    if (m_laufend >= 0)
        zuruecknehmen(m_laufend);
    m_laufend = -1;
}

// Should this fail, the booking stays noted as begun by a program that is gone, and the next
// send calls it uncertain: never new while nobody knows.
void SendRecord::zuruecknehmen(qsizetype nummer)
{
    if (!m_protokoll)
        return;
    try {
        m_protokoll->zuruecknehmen(m_kontoname, m_schluessel.at(nummer).schluessel);
    } catch (const ProtokollFehler&) {
    }
}

// A booking left noted as begun counts as uncertain on the next send: a failed note of an
// uncertain run changes nothing, one of a booking handed over is counted for the message.
void SendRecord::vermerken(qsizetype nummer, Uebergabestand stand)
{
    if (!m_protokoll)
        return;
    if (m_schreibfehler.isEmpty()) {
        try {
            m_protokoll->vermerken(m_kontoname, m_schluessel.at(nummer).schluessel, stand);
            return;
        } catch (const ProtokollFehler& fehler) {
            m_schreibfehler = fehler.message();
        }
    }
    if (stand == Uebergabestand::Uebergeben)
        ++m_unvermerkt;
}

QString frageNochEinmal(const Vorgeschichte& v, const QString& kontoname)
{
    const qsizetype alle = v.stand.size();
    const qsizetype schon = alle - v.anzahl(Uebergabestand::Neu);
    const QString wann = QStringLiteral("zuletzt am %1 um %2")
                             .arg(v.zuletzt.toString(QStringLiteral("dd.MM.yyyy")),
                                  v.zuletzt.toString(QStringLiteral("HH:mm")));
    QString text =
        schon == alle
            ? QStringLiteral("Alle %1 Buchungen dieser Datei wurden schon an „%2“ übergeben (%3).")
                  .arg(alle)
                  .arg(kontoname, wann)
            : QStringLiteral("%1 der %2 Buchungen dieser Datei %3 schon an „%4“ übergeben (%5).")
                  .arg(schon)
                  .arg(alle)
                  .arg(schon == 1 ? QStringLiteral("wurde") : QStringLiteral("wurden"), kontoname,
                       wann);
    if (const qsizetype ungewiss = v.anzahl(Uebergabestand::Ungewiss); ungewiss > 0)
        text += QStringLiteral(" %1 davon ungewiss – bitte in Saldora nachsehen.").arg(ungewiss);
    if (const qsizetype laufend = v.anzahl(Uebergabestand::Laufend); laufend > 0)
        text += QStringLiteral(" %1 davon übergibt gerade ein anderes Umbuchar.").arg(laufend);
    return text;
}

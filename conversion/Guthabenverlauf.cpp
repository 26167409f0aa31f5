#include "Guthabenverlauf.h"

#include <algorithm>

void Guthabenverlauf::aufnehmen(QList<Stand>& gruppe, qint64& gruppenzeit, const Stand& stand,
                                qint64 zeitpunkt, bool frueher)
{
    if (gruppe.isEmpty() || frueher) {
        gruppe.clear();
        gruppenzeit = zeitpunkt;
    }
    if (zeitpunkt == gruppenzeit)
        gruppe.append(stand);
}

void Guthabenverlauf::zeile(qint64 zeitpunkt, qint64 nachher, qint64 bewegung)
{
    Stand stand{0, nachher};
    if (__builtin_sub_overflow(nachher, bewegung, &stand.vorher)) {
        m_pruefbar = false;
        return;
    }
    if (m_frueheste.isEmpty())
        m_ersteZeit = zeitpunkt;
    m_letzteZeit = zeitpunkt;
    aufnehmen(m_frueheste, m_frueheZeit, stand, zeitpunkt, zeitpunkt < m_frueheZeit);
    aufnehmen(m_spaeteste, m_spaeteZeit, stand, zeitpunkt, zeitpunkt > m_spaeteZeit);
}

std::optional<qint64> Guthabenverlauf::stand(const QList<Stand>& gruppe, Ende ende) const
{
    // At the start the balance before a row counts, at the end the one after it; the other
    // values of the second cancel out.
    QList<qint64> offen, gegen;
    for (const Stand& s : gruppe) {
        offen.append(ende == Ende::Anfang ? s.vorher : s.nachher);
        gegen.append(ende == Ende::Anfang ? s.nachher : s.vorher);
    }
    std::sort(offen.begin(), offen.end());
    std::sort(gegen.begin(), gegen.end());
    QList<qint64> uebrig;
    std::set_difference(offen.cbegin(), offen.cend(), gegen.cbegin(), gegen.cend(),
                        std::back_inserter(uebrig));
    if (uebrig.size() == 1)
        return uebrig.first();

    // The file's own order: a file listing the newest row first has the earliest row last.
    const bool neuesteZuerst = m_ersteZeit > m_letzteZeit;
    const bool vorn = (ende == Ende::Anfang) != neuesteZuerst;
    const Stand& s = vorn ? gruppe.first() : gruppe.last();
    return ende == Ende::Anfang ? s.vorher : s.nachher;
}

std::optional<qint64> Guthabenverlauf::aenderung() const
{
    if (!m_pruefbar)
        return std::nullopt;
    if (m_frueheste.isEmpty()) // no row was booked
        return 0;
    const auto anfang = stand(m_frueheste, Ende::Anfang);
    const auto schluss = stand(m_spaeteste, Ende::Schluss);
    qint64 change = 0;
    if (!anfang || !schluss || __builtin_sub_overflow(*schluss, *anfang, &change))
        return std::nullopt;
    return change;
}

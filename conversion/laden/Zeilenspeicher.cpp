/*
 * Keeps each record of an export as a place in one byte array, and folds empty records into runs
 * so that they need no Lage. Both ways of adding a record go through anhaengenAus, which fills
 * m_lagen, m_leerlaeufe and m_spruenge in record order. satz, hat and dateizeile read these back
 * by record index, and lageIndex turns that index into a place in m_lagen.
 */
#include "Zeilenspeicher.h"

#include "Fields.h"
#include "Satztext.h"

#include <algorithm>

QString Satz::text() const
{
    return decoded(bytes, windows1252);
}

qsizetype Zeilenspeicher::leerDavor(qsizetype lauf) const
{
    // The number of empty records in all runs before `lauf`, read from the cumulative count of the
    // run in front of it.
    return lauf == 0 ? 0 : m_leerlaeufe[lauf - 1].leerBisEnde;
}

qsizetype Zeilenspeicher::laufEnde(qsizetype lauf) const
{
    // One past the run's last record: its first record plus its own count, which is its cumulative
    // count less those before it. A run {ab 1, leerBisEnde 2} with no run before it ends at 3.
    return m_leerlaeufe[lauf].ab + m_leerlaeufe[lauf].leerBisEnde - leerDavor(lauf);
}

qsizetype Zeilenspeicher::laufBis(qsizetype index) const
{
    const qsizetype n = m_leerlaeufe.size();
    const auto isIt = [&](qsizetype r) {
        return r >= 0 && r < n && m_leerlaeufe[r].ab <= index &&
               (r + 1 == n || m_leerlaeufe[r + 1].ab > index);
    };
    // Records are read in order, so most often it is the run looked at last, or the next.
    qsizetype r = m_letzterLauf;
    if (isIt(r))
        return r;
    if (isIt(r + 1)) {
        r = r + 1;
    } else {
        // Otherwise a binary search finds the run before the first one that begins after `index`;
        // that is -1 when `index` lies before every run.
        const auto after =
            std::upper_bound(m_leerlaeufe.cbegin(), m_leerlaeufe.cend(), index,
                             [](qsizetype i, const Leerlauf& lauf) { return i < lauf.ab; });
        r = (after - m_leerlaeufe.cbegin()) - 1;
    }
    // Clamped to 0 so that the next call's isIt(r + 1) still tries the first run after a miss
    // before all runs.
    m_letzterLauf = std::max<qsizetype>(r, 0);
    return r;
}

qsizetype Zeilenspeicher::lageIndex(qsizetype index) const
{
    if (m_leerlaeufe.isEmpty())
        return index;
    const qsizetype r = laufBis(index);
    // Before the first run no record is empty, so the index is its place in m_lagen.
    if (r < 0)
        return index;
    // Take record 3 after the run {ab 1, leerBisEnde 2}: the run ends at 3, so the record is not
    // empty, and its place is 3 - 2 = 1.
    if (index < laufEnde(r))
        return -1;
    return index - m_leerlaeufe[r].leerBisEnde;
}

Satz Zeilenspeicher::satz(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_anzahl);
    const qsizetype k = lageIndex(index);
    // An empty record gives a Satz with no bytes.
    if (k < 0)
        return {};
    const Lage& lage = m_lagen[k];
    // The low 56 bits hold the end, and the top byte holds the Merkmale.
    const qint64 ende = lage.endeUndMerkmale & ((qint64(1) << merkmalShift) - 1);
    const auto merkmale = quint8(lage.endeUndMerkmale >> merkmalShift);
    return {QByteArrayView(m_bytes.constData() + lage.anfang, ende - lage.anfang),
            (merkmale & Windows1252) != 0, m_bytes.constData() + m_bytes.size()};
}

bool Zeilenspeicher::hat(qsizetype index, Merkmal merkmal) const
{
    const qsizetype k = lageIndex(index);
    return k >= 0 && ((m_lagen[k].endeUndMerkmale >> merkmalShift) & merkmal) != 0;
}

qint64 Zeilenspeicher::dateizeile(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_anzahl);
    const auto after =
        std::upper_bound(m_spruenge.cbegin(), m_spruenge.cend(), index,
                         [](qsizetype i, const Zeilensprung& sprung) { return i < sprung.ab; });
    if (after == m_spruenge.cbegin())
        return index + 1;
    const Zeilensprung& sprung = *(after - 1);
    return sprung.dateizeile + (index - sprung.ab);
}

void Zeilenspeicher::anhaengenAus(qint64 anfang, qint64 ende, qint64 dateizeile, quint8 merkmale)
{
    notiereZeile(dateizeile);
    if (ende == anfang) {
        const qsizetype n = m_leerlaeufe.size();
        // An empty record right after the last run lengthens that run; otherwise it opens a new
        // run that carries the count of those before it. Its Merkmale are not kept, so hat reports
        // false for it.
        if (n > 0 && laufEnde(n - 1) == m_anzahl)
            ++m_leerlaeufe.last().leerBisEnde;
        else
            m_leerlaeufe.append({m_anzahl, (n > 0 ? m_leerlaeufe.last().leerBisEnde : 0) + 1});
    } else {
        m_lagen.append({anfang, ende | (qint64(merkmale) << merkmalShift)});
    }
    ++m_anzahl;
}

void Zeilenspeicher::anhaengen(const QString& zeile, qint64 dateizeile)
{
    // The text is appended to m_bytes, so it is never marked Windows1252, and an empty text
    // becomes an empty record.
    const QByteArray bytes = zeile.toUtf8();
    const qint64 anfang = m_bytes.size();
    m_bytes.append(bytes);
    quint8 merkmale = 0;
    if (!quotesClosed(bytes))
        merkmale |= AnfuehrungOffen;
    if (bytes.contains('\0'))
        merkmale |= MitNull;
    anhaengenAus(anfang, m_bytes.size(), dateizeile, merkmale);
}

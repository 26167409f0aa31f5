#pragma once

#include "Fields.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

// The loaded export: one text per record, the header record first, and for each record the
// line of the file where it begins (a quoted value may hold line breaks, so records and
// file lines need not match).
class Zeilenspeicher
{
public:
    const QStringList& zeilen() const { return m_zeilen; }

    // Index of the last record, which is the number of records after the header.
    qint64 anz_zeilen() const { return m_zeilen.isEmpty() ? 0 : m_zeilen.size() - 1; }

    bool istLeer() const { return m_zeilen.isEmpty(); }

    // File line (counted from 1) on which record `index` begins.
    qint64 dateizeile(qsizetype index) const { return m_dateizeilen.at(index); }

    // Whether record `index` leaves a double quote open at its end. Read from a file, only
    // the last record can: a line break inside quotes does not end a record.
    bool anfuehrungOffen(qsizetype index) const
    {
        return std::binary_search(m_offen.cbegin(), m_offen.cend(), index);
    }

    // Whether record `index` holds a NUL character, which no script run can carry.
    bool enthaeltNull(qsizetype index) const
    {
        return std::binary_search(m_mitNull.cbegin(), m_mitNull.cend(), index);
    }

    void anhaengen(QString zeile, qint64 dateizeile)
    {
        const bool offen = !quotesClosed(zeile);
        const bool mitNull = zeile.contains(QChar(u'\0'));
        anhaengen(std::move(zeile), dateizeile, offen, mitNull);
    }

    // For a reader that already knows whether the record's quotes are closed and whether it
    // holds a NUL, so that its characters need not be looked at again.
    void anhaengen(QString zeile, qint64 dateizeile, bool anfuehrungOffen, bool mitNull)
    {
        if (anfuehrungOffen)
            m_offen.append(m_zeilen.size());
        if (mitNull)
            m_mitNull.append(m_zeilen.size());
        m_zeilen.append(std::move(zeile));
        m_dateizeilen.append(dateizeile);
    }

private:
    QStringList m_zeilen;
    QList<qint64> m_dateizeilen;
    QList<qsizetype> m_offen;   // indices of the records that leave a quote open, ascending
    QList<qsizetype> m_mitNull; // indices of the records that hold a NUL, ascending
};

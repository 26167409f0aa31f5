#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

    void anhaengen(QString zeile, qint64 dateizeile)
    {
        m_zeilen.append(std::move(zeile));
        m_dateizeilen.append(dateizeile);
    }

private:
    QStringList m_zeilen;
    QList<qint64> m_dateizeilen;
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One record of the store: its bytes as the file wrote them, without the white space at its
// end and with a quoted line break as one "\n".
struct Satz
{
    QByteArrayView bytes;
    bool windows1252 = false; // not valid UTF-8, so read as Windows-1252
    // The store's bytes go on to here: a reader may look past the record's end, up to this,
    // to take a short value in one piece.
    const char* lesbarBis = nullptr;

    QString text() const;
};

// The loaded export: the records, the header record first, and for each record the line of
// the file where it begins (a quoted value may hold line breaks, so records and file lines
// need not match).
// The file's bytes are kept once, as read; the store notes where each record lies in them.
// A record that is only white space costs nothing but a note per run of them, so a file of
// empty lines takes no more memory than its bytes.
class Zeilenspeicher
{
public:
    // What a record says of itself beyond its bytes.
    enum Merkmal : quint8
    {
        Windows1252 = 1,     // its bytes are not valid UTF-8
        MitNull = 2,         // it holds a NUL, which no script run can carry
        AnfuehrungOffen = 4, // it leaves a double quote open at its end
    };

    Zeilenspeicher() = default;
    // A store for records that lie in `bytes`, to be appended with anhaengenAus.
    explicit Zeilenspeicher(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // Index of the last record, which is the number of records after the header.
    qint64 anz_zeilen() const { return m_anzahl == 0 ? 0 : m_anzahl - 1; }
    // The number of records, the header included.
    qsizetype anzahl() const { return m_anzahl; }
    bool istLeer() const { return m_anzahl == 0; }

    // Record `index`.
    Satz satz(qsizetype index) const;
    // Its text.
    QString zeile(qsizetype index) const { return satz(index).text(); }
    // Whether record `index` is empty (white space only, before its end was trimmed).
    bool istLeerzeile(qsizetype index) const { return lageIndex(index) < 0; }

    // File line (counted from 1) on which record `index` begins.
    qint64 dateizeile(qsizetype index) const;

    // Whether record `index` leaves a double quote open at its end. Read from a file, only
    // the last record can: a line break inside quotes does not end a record.
    bool anfuehrungOffen(qsizetype index) const { return hat(index, AnfuehrungOffen); }

    // Whether record `index` holds a NUL character, which no script run can carry.
    bool enthaeltNull(qsizetype index) const { return hat(index, MitNull); }

    // Appends a record given as text, kept as UTF-8.
    void anhaengen(const QString& zeile, qint64 dateizeile);

    // For the reader: appends the record that lies from `anfang` to `ende` in the bytes the
    // store was made with, with what the reader found out about it.
    void anhaengenAus(qint64 anfang, qint64 ende, qint64 dateizeile, quint8 merkmale);

private:
    // Where a record that is not empty lies; the top byte of `endeUndMerkmale` holds its
    // Merkmale.
    struct Lage
    {
        qint64 anfang;
        qint64 endeUndMerkmale;
    };
    // A run of empty records: the first of them, and the number of empty records up to the
    // run's end.
    struct Leerlauf
    {
        qsizetype ab;
        qsizetype leerBisEnde;
    };
    // A record whose line is not one more than its predecessor's.
    struct Zeilensprung
    {
        qsizetype ab;
        qint64 dateizeile;
    };
    static constexpr int merkmalShift = 56;

    // The place of record `index` in m_lagen, or -1 for an empty record.
    qsizetype lageIndex(qsizetype index) const;
    // The last run that begins at or before record `index`, or -1.
    qsizetype laufBis(qsizetype index) const;
    qsizetype leerDavor(qsizetype lauf) const;
    qsizetype laufEnde(qsizetype lauf) const;
    bool hat(qsizetype index, Merkmal merkmal) const;
    void notiereZeile(qint64 dateizeile)
    {
        if (dateizeile != m_letzteZeile + 1)
            m_spruenge.append({m_anzahl, dateizeile});
        m_letzteZeile = dateizeile;
    }

    QByteArray m_bytes;
    QList<Lage> m_lagen;
    QList<Leerlauf> m_leerlaeufe;
    QList<Zeilensprung> m_spruenge;
    qsizetype m_anzahl = 0;
    qint64 m_letzteZeile = 0;
    mutable qsizetype m_letzterLauf = 0; // the run looked at last: records are read in order
};

#pragma once

#include <QList>

#include <optional>

// How PayPal's euro balance changes over an export, as the export itself shows it: each row
// names the balance after it. The change is the balance after the last row in time less the
// balance before the first, whichever order the file lists them in.
//
// Rows at the same second are common (a payment and the top-up that funds it) and are not
// always listed in the order they happened. So the balance before the earliest second is the
// one that no row of that second leads to: among that second's "before" values, the one left
// once every "after" value of the second has taken away one equal to it. The balance after
// the latest second is found the same way the other way round. Where that leaves no value or
// several, the row at that end of the file in its time order counts.
class Guthabenverlauf
{
public:
    // The next booked row in file order: when it happened (seconds on any steady scale), the
    // balance after it, and what it moved (Brutto and fee), in hundredths.
    void zeile(qint64 zeitpunkt, qint64 nachher, qint64 bewegung);

    // A booked row whose balance or time cannot be read: the change cannot be told.
    void nichtPruefbar() { m_pruefbar = false; }

    // Closing less opening balance in hundredths; nothing when it cannot be told. 0 when no
    // row was booked.
    std::optional<qint64> aenderung() const;

private:
    struct Stand
    {
        qint64 vorher;
        qint64 nachher;
    };
    enum class Ende
    {
        Anfang,
        Schluss
    };

    static void aufnehmen(QList<Stand>& gruppe, qint64& gruppenzeit, const Stand& stand,
                          qint64 zeitpunkt, bool frueher);
    std::optional<qint64> stand(const QList<Stand>& gruppe, Ende ende) const;

    bool m_pruefbar = true;
    QList<Stand> m_frueheste; // the rows of the earliest second, in file order
    QList<Stand> m_spaeteste; // the rows of the latest second, in file order
    qint64 m_frueheZeit = 0;
    qint64 m_spaeteZeit = 0;
    qint64 m_ersteZeit = 0;  // of the first row in the file
    qint64 m_letzteZeit = 0; // of the last row in the file
};

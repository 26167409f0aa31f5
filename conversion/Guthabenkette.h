#pragma once

#include <QList>

#include <optional>

// A place where PayPal's euro balance does not move as the rules book the row.
struct Kettenbruch
{
    qsizetype index = 0;                   // the row's record
    qint64 bucht = 0;                      // what its bookings move together, in hundredths
    std::optional<qint64> schritt;         // what the balance did at it; nothing where it overflows
    bool gebuehrWidersprichtNetto = false; // its Gebühr is not Netto less Brutto
};

// The euro balance of an export, row by row: each row names the balance after it, so each
// row's step from the row before it in time must be what the rules book for it.
//
// Rows at the same second are common (a payment and the top-up that funds it) and are not
// always listed in the order PayPal booked them. Within a second the rows go in the order in
// which each balance follows from the one before; where that leaves a choice, the file's own
// order decides (read backwards in a file that lists the newest row first). The earliest row
// has no row before it: its step cannot be checked, and the balance before it is its own
// balance less what it books.
class Guthabenkette
{
public:
    // The next euro row with a balance, in file order: when it happened (seconds on any
    // steady scale), the balance after it, what the rules book for it, whether its step may
    // show that it moved nothing (the export does not say), and whether its fee contradicts
    // its Netto.
    void glied(qsizetype index, qint64 zeitpunkt, qint64 nachher, qint64 bucht,
               bool vielleichtOhneWirkung, bool gebuehrWidersprichtNetto);

    struct Ergebnis
    {
        QList<Kettenbruch> brueche;   // in the order of the records
        QList<qsizetype> ohneWirkung; // rows whose step shows that they moved nothing
        qint64 anfang = 0;            // the balance before the earliest row
        qint64 schluss = 0;           // the balance after the latest row
        bool zuGross = false;         // the balance before the earliest row overflows
    };
    // Walks the rows in time order. Nothing to say when there are no rows.
    Ergebnis pruefe() const;

private:
    struct Glied
    {
        qsizetype index;
        qint64 zeitpunkt;
        qint64 nachher;
        qint64 bucht;
        bool vielleichtOhneWirkung;
        bool gebuehrWidersprichtNetto;
    };
    class Gang;

    QList<Glied> m_glieder;
};

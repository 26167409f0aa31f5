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
    bool mehrdeutig = false;               // it lies in the doubled hour of a region's clock
};

// The euro balance of an export, row by row: each row names the balance after it, so each
// row's step from the row before it in time must be what the rules book for it.
//
// The order, as one idea: a row is a step from the balance before it (its balance less what
// it books; for a row that moves nothing, its balance) to the balance after it. Where time
// settles the order, the rows go in time. Where it does not (rows of one second, as a payment
// and the top-up that funds it or every recipient of a mass payout; a whole day in a download
// without "Uhrzeit"), the rows of that stretch go in an order that walks through all their
// steps, from the balance the stretch starts at to the balance the next stretch starts from:
// a path through every edge of a small graph whose nodes are balances, found with
// Hierholzer's algorithm in time and memory linear in the stretch. The file's own order
// (read backwards in a file that lists the newest row first) breaks ties. A row the export
// does not say to move money, and whose step may show that it moved none, is a step that
// stays at its balance where the other steps of its stretch leave it no place.
//
// The earliest stretch has no balance before it: it starts where its steps say a walk must
// start, and where they make a round, at the balance the row after the stretch begins from.
// Rows that fit no walk are the breaks.
class Guthabenkette
{
public:
    // The next euro row with a balance, in file order: when it happened (seconds on any
    // steady scale), the balance after it, what the rules book for it, whether its step may
    // show that it moved nothing (the export does not say), and whether its fee contradicts
    // its Netto: in a file that writes fees with their sign, and in one that writes them
    // without it.
    void glied(qsizetype index, qint64 zeitpunkt, qint64 nachher, qint64 bucht,
               bool vielleichtOhneWirkung, bool gebuehrWidersprichtNetto,
               bool widersprichtOhneVorzeichen, bool mehrdeutig = false);
    // The same for a fee that contradicts its Netto either way, or neither.
    void glied(qsizetype index, qint64 zeitpunkt, qint64 nachher, qint64 bucht,
               bool vielleichtOhneWirkung, bool gebuehrWidersprichtNetto)
    {
        glied(index, zeitpunkt, nachher, bucht, vielleichtOhneWirkung, gebuehrWidersprichtNetto,
              gebuehrWidersprichtNetto);
    }

    struct Ergebnis
    {
        QList<Kettenbruch> brueche;   // in the order of the records
        QList<qsizetype> ohneWirkung; // rows whose step shows that they moved nothing
        qint64 anfang = 0;            // the balance before the earliest row
        qint64 schluss = 0;           // the balance after the latest row
        bool zuGross = false;         // the balance before the earliest row overflows
    };
    // Walks the rows in time order, the file writing its fees without their sign or with it.
    // Nothing to say when there are no rows.
    Ergebnis pruefe(bool gebuehrenOhneVorzeichen = false) const;

private:
    struct Glied
    {
        qsizetype index;
        qint64 zeitpunkt;
        qint64 nachher;
        qint64 bucht;
        bool vielleichtOhneWirkung;
        bool gebuehrWidersprichtNetto;
        bool widersprichtOhneVorzeichen;
        bool mehrdeutig;
    };
    class Gang;
    class Strecke;

    QList<Glied> m_glieder;
};

#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How the bookings compare with PayPal's euro balance, as the export itself shows it.
enum class Abgleich : quint8
{
    OhneGuthaben,  // the export has no "Guthaben" column
    NichtPruefbar, // a euro row's balance or time cannot be read, or the sums overflow
    Stimmt,        // every row's step is what it books, and so is the whole change
    WeichtAb,
};

// A row where the balance does not move as the row books: the file line, what the row's
// bookings move, and what the balance did there (nothing where it cannot be told).
struct Bruchstelle
{
    qint64 zeile = 0;
    qint64 bucht = 0;
    std::optional<qint64> schritt;
    bool gebuehrWidersprichtNetto = false; // "Gebühr" is not Netto less Brutto
};

// A euro row whose time or balance cannot be read, or a booked one without a balance, so the
// balance cannot be followed there.
struct Unlesbar
{
    enum Was : quint8
    {
        Uhrzeit,
        Guthaben,
        KeinGuthaben, // a booked row that names no balance, where the export has the column
        // a row in the hour that a region's clock shows twice, where the balances do not
        // tell in which order its rows came
        Zeitumstellung,
    };
    qint64 zeile = 0;
    Was was = Uhrzeit;
};

// The rows in one foreign currency that no euro row of the export accounts for, and what
// they leave in PayPal's balance of that currency.
struct Waehrungssumme
{
    QString waehrung;
    qsizetype zeilen = 0;
    qint64 hundertstel = 0; // their Netto, added up
    bool zuGross = false;   // the sum does not fit; hundertstel is then meaningless
};

// What a send will do, known once the whole export is checked and before the first hand-off.
struct Uebersicht
{
    // Places named in the question and the summary; the first of each kind by file line.
    static constexpr qsizetype genannteStellen = 3;

    qsizetype buchungen = 0; // hand-offs, the fee bookings included
    qsizetype gebuehren = 0; // of them fee bookings
    // Of them the bookings of rows at which PayPal's euro balance did not move, though what
    // they book is not 0 (each is a break of the balance chain too).
    qsizetype ohneBewegung = 0;
    qsizetype memo = 0;           // rows skipped as moving no money
    qsizetype ohneWirkung = 0;    // rows skipped since PayPal's balance shows they moved none
    qsizetype fremdeWaehrung = 0; // rows skipped for their currency
    // Of those, the ones whose money stays in a balance of their currency, by currency in the
    // order of the file: money that moved in PayPal but reaches the account in no booking.
    QList<Waehrungssumme> ohneEuroSeite;
    qint64 summe = 0;          // all bookings, signed, in hundredths
    bool summeZuGross = false; // the sum does not fit; summe is then meaningless
    Abgleich abgleich = Abgleich::OhneGuthaben;
    qint64 guthabenAenderung = 0; // PayPal's euro balance at the end less at the start
    QList<Bruchstelle> brueche;   // the first of them
    qsizetype bruchzahl = 0;      // all of them
    QList<Unlesbar> unlesbar;     // the first of them
    qsizetype unlesbarZahl = 0;   // all of them

    qsizetype ohneEuroSeiteZeilen() const;

    // Whether the user should be asked before sending: money in a foreign currency that no
    // booking carries, bookings that do not follow the balance, or a balance that cannot be
    // followed.
    bool istUeberraschend() const;
    // One German sentence with the figures, a question to answer with Senden or Abbrechen.
    QString frage() const;
    // One German line of every figure, for the preview.
    QString zusammenfassung() const;
};

// Called once the export is checked, before the first hand-off; false hands nothing over.
using Nachfrage = std::function<bool(const Uebersicht&)>;

// An amount in hundredths written the German way with its currency: "-1.234,56 €",
// "12,00 USD".
QString alsBetrag(qint64 hundertstel, const QString& waehrung = QStringLiteral("€"));

// What is wrong at a break, as a sentence for its row: "Bucht -129,00 €, das Guthaben ändert
// sich dort um 0,00 €".
QString bruchSatz(const Bruchstelle& bruch);

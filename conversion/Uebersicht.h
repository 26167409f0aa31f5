#pragma once

#include <QList>
#include <QString>

#include <functional>

// How the export's sum compares with the change of PayPal's euro balance that it shows.
enum class Abgleich : quint8
{
    OhneGuthaben,  // the export has no "Guthaben" column
    NichtPruefbar, // a booked row's balance or time cannot be read, or the sums overflow
    Stimmt,
    WeichtAb,
};

// The rows in one foreign currency that no euro row of the export accounts for.
struct Waehrungssumme
{
    QString waehrung;
    qsizetype zeilen = 0;
    qint64 hundertstel = 0; // their Brutto, added up
    bool zuGross = false;   // the sum does not fit; hundertstel is then meaningless
};

// What a send will do, known once the whole export is checked and before the first hand-off.
struct Uebersicht
{
    qsizetype buchungen = 0;      // hand-offs, the fee bookings included
    qsizetype gebuehren = 0;      // of them fee bookings
    qsizetype memo = 0;           // rows skipped as moving no money
    qsizetype fremdeWaehrung = 0; // rows skipped for their currency
    // Of those, the ones that no euro row covers, by currency in the order of the file: money
    // that moved in PayPal but reaches the account in no booking.
    QList<Waehrungssumme> ohneEuroSeite;
    qint64 summe = 0;          // all bookings, signed, in hundredths
    bool summeZuGross = false; // the sum does not fit; summe is then meaningless
    Abgleich abgleich = Abgleich::OhneGuthaben;
    qint64 guthabenAenderung = 0; // PayPal's euro balance at the end less at the start

    qsizetype ohneEuroSeiteZeilen() const;

    // Whether the user should be asked before sending: money in a foreign currency that no
    // booking carries, or bookings that do not add up to the balance's change.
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

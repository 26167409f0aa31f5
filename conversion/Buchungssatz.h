#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

// Everything the booking script learns about one booking: eight texts in a fixed order.
// The sign of the amount is not part of `betrag`; it is carried by which of the two
// accounts holds the account name.
struct Buchungssatz
{
    QString datum;            // dd.mm.yyyy
    QString datum2;           // always the same text as datum
    QString betrag;           // amount in hundredths, digits only
    QString von_konto;        // account the money leaves
    QString an_konto;         // account the money enters
    QString art;              // transaction type, never empty
    QString name;             // counterparty, as the export writes it
    QString verwendungszweck; // purpose text, as the export writes it

    // The values in the order in which the booking script takes its arguments.
    QStringList alsListe() const
    {
        return {datum, datum2, betrag, von_konto, an_konto, art, name, verwendungszweck};
    }

    // The same values in the same order, as views for a reader that only looks at them, so
    // that no list is built.
    std::array<QStringView, 8> alsAnsichten() const
    {
        return {datum, datum2, betrag, von_konto, an_konto, art, name, verwendungszweck};
    }
};

// Hands one record over; returns when the hand-off has ended. A failure is thrown.
using Lieferung = std::function<void(const Buchungssatz&)>;

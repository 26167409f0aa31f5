#pragma once

#include "Betrag.h"
#include "Buchungssatz.h"

#include <QString>
#include <QStringView>

#include <optional>

// What a data row of a PayPal export means for the account in Saldora, rule by rule. The
// reading and checking around it only find the values these rules look at.
//
// | A data row                                                 | becomes                       |
// |------------------------------------------------------------|-------------------------------|
// | blank                                                      | nothing, silently             |
// | "Auswirkung auf Guthaben" is "Memo"                        | skipped: Memo                 |
// | "Währung" is not "EUR"                                     | skipped: foreign currency     |
// | any other row                                              | one booking of its Brutto     |
// | booked, its type holds "Währungsumrechnung", and its       | that booking with name, type  |
// | related code is the code of a foreign-currency row         | and purpose of the foreign row|
// | booked, with a fee ("Gebühr" or "Entgelt") that is not 0   | a fee booking right after it  |
//
// A rule whose column the header lacks does not apply: without "Auswirkung auf Guthaben"
// no row is Memo, without "Währung" every row is in euros, without a fee column no row has
// a fee. "Status" decides nothing: a pending top-up moves the balance as well.

// Why a row is or is not booked.
enum class Zeilenbefund : quint8
{
    Gebucht,
    Memo,           // moves no money: an authorisation, a money request, a cart item
    FremdeWaehrung, // the money moved in another currency's balance
};

// The rule for a non-blank data row: `auswirkung` and `waehrung` are the row's values, or
// nothing when the header has no such column.
Zeilenbefund befund(std::optional<QStringView> auswirkung, std::optional<QStringView> waehrung);

// Whether a row's currency is the euro.
bool istEuro(QStringView waehrung);

// Whether a booked row is the euro side of a conversion, which PayPal books without a name
// of its own. Its booking takes name, type and purpose of the foreign-currency row that its
// related code names, if the file holds one; it keeps its own date and amount.
bool istWaehrungsumrechnung(QStringView art);

// The code of a row as the rules compare it; an empty one links nothing.
QStringView transaktionscode(QStringView wert);

// Whether a row has a fee that is booked on its own: one that is there and is not zero.
// An empty fee value is no fee.
bool hatGebuehr(const std::optional<Betragswert>& gebuehr);

// Turns the booking of a row into the booking of its fee: the same date and purpose, the
// fee's amount and direction (a negative fee leaves the account), type "Gebühr" and name
// "PayPal". The row's own booking keeps Brutto, so the two together make PayPal's Netto.
void alsGebuehr(Buchungssatz& satz, const Betrag& gebuehr, const QString& kontoname);

// The values that direction and missing texts give a booking.
extern const QString unbekanntesKonto; // "Unbekannt", the other side of every booking
extern const QString artOhneAngabe;    // "Sonstiges", the type of a row that names none

// Sets the two accounts: the money leaves the account typed for an amount with "-".
void setzeRichtung(Buchungssatz& satz, bool ausgehend, const QString& kontoname);

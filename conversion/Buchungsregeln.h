#pragma once

#include "Betrag.h"
#include "Buchungssatz.h"
#include "Zeilenfakten.h"

#include <QString>
#include <QStringView>

#include <optional>

// What a data row of a PayPal export means for the account in Saldora, rule by rule, the
// first that fits deciding. The reading and checking around it only find the facts these
// rules look at (Zeilenfakten.h).
//
// | A data row                                                  | becomes                       |
// |-------------------------------------------------------------|-------------------------------|
// | blank                                                       | nothing, silently             |
// | "Auswirkung auf Guthaben" is "Memo"                         | skipped: Memo                 |
// | without that column: its type is "Allgemeine Autorisierung",| skipped: Memo                 |
// | "Autorisierung", "Zahlungsanforderung" or "Warenkorbartikel"|                               |
// | "Währung" is not "EUR"                                      | skipped: foreign currency     |
// | without that column: its balance is "..." (an item row under| skipped: no effect on the     |
// | its payment in older downloads) and it would book something | balance                       |
// | without that column: its balance step is 0, it would book   | skipped: no effect on the     |
// | something other than 0 (the balance chain tells), and its   | balance                       |
// | "Status" is not "Abgeschlossen" or its type names an        |                               |
// | "Autorisierung" (a completed payment at a step of 0 is a    |                               |
// | break the user is asked about)                              |                               |
// | any other row                                               | one booking of its Brutto     |
// | booked, its type holds "Währungsumrechnung", and its        | that booking with name, type  |
// | related code is the code of a foreign-currency row          | and purpose of the foreign row|
// | booked, with a fee that is not 0: Netto less Brutto where   | a fee booking right after it  |
// | the export has "Netto", else "Gebühr" (or "Entgelt")        |                               |
//
// A rule whose column the header lacks does not apply: without "Währung" every row is in
// euros, without a fee column and Netto no row has a fee. "Status" skips nothing: a pending
// top-up moves the balance as well; it only makes a completed row's step of 0 a surprise. The fee
// comes from Netto where it can, because Netto is what PayPal's balance moved: a fee written
// without its sign still goes the right way.

// Why a row is or is not booked.
enum class Zeilenbefund : quint8
{
    Gebucht,
    Memo,           // moves no money: an authorisation, a money request, a cart item
    FremdeWaehrung, // the money moved in another currency's balance
    OhneWirkung,    // PayPal's balance shows that it moved nothing
};

// The rules that a row's own facts decide; the balance chain may still find a booked row of
// an export without "Auswirkung auf Guthaben" to be without effect (mayBeWithoutEffect).
Zeilenbefund befund(const Zeilenfakten& fakten);

// Whether the balance chain decides if the row moved money: the export does not say it.
bool mayBeWithoutEffect(const Zeilenfakten& fakten);

// Whether the row would book an amount other than 0, its fee included.
bool wouldBookSomething(const Zeilenfakten& fakten);

// The fee booked after a booked row: Netto less Brutto where Netto has a value (and the
// difference fits a qint64), else the fee's own value; nothing where neither is there.
std::optional<Betragswert> gebuehrBetrag(const Zeilenfakten& fakten);

// Whether "Status" and the type say that a row moved money: it is completed, and is no row of
// an authorisation (whose void PayPal writes as completed while the balance stays).
bool bewegtLautStatus(QStringView status, QStringView art);

// Whether a row has a fee that is booked on its own: one that is there and is not zero.
bool hatGebuehr(const Zeilenfakten& fakten);

// What the row's bookings move together, its fee included: what its balance step must be.
Betragswert bewegung(const Zeilenfakten& fakten);

// Whether "Gebühr" says something else than Netto less Brutto: the balance chain names
// such a row, since one of its amounts is not what PayPal booked.
bool gebuehrWidersprichtNetto(const Zeilenfakten& fakten);

// How "Gebühr" is written against Netto less Brutto. Older downloads, and spreadsheets made
// of them, write every fee without its sign: that is the file's way, not a fault of a row,
// and the check decides once per file which way it writes (the way more fee rows take). A
// fee that fits neither, or the other way than the file, is named.
enum class Gebuehrschreibung : quint8
{
    Passend,        // no fee or no Netto, no fee and nothing between them, or a fee of either way
    MitVorzeichen,  // Netto less Brutto, a negative one with its "-"
    OhneVorzeichen, // the amount of Netto less Brutto, where that is negative
    Widerspruch,    // neither
};
Gebuehrschreibung gebuehrSchreibung(const Zeilenfakten& fakten);

// Whether "Auswirkung auf Guthaben" says that the row moves no money.
bool istMemo(QStringView auswirkung);
bool istMemo(QLatin1StringView auswirkung);

// Whether a type is one that never moves money, for exports without the impact column.
bool istMemoArt(QStringView art);

// Whether a row's currency is the euro.
bool istEuro(QStringView waehrung);
bool istEuro(QLatin1StringView waehrung);

// Whether a booked row is the euro side of a conversion, which PayPal books without a name
// of its own. Its booking takes name, type and purpose of the foreign-currency row that its
// related code names, if the file holds one; it keeps its own date and amount.
bool istWaehrungsumrechnung(QStringView art);

// The code of a row as the rules compare it; an empty one links nothing.
QStringView transaktionscode(QStringView wert);
QLatin1StringView transaktionscode(QLatin1StringView wert);

// Adds `summand` to `sum`; an overflow makes the sum zuGross.
void addiere(Betragswert& sum, const Betragswert& summand);

// Turns the booking of a row into the booking of its fee: the same date and purpose, the
// fee's amount and direction (a negative fee leaves the account), type "Gebühr" and name
// "PayPal". The row's own booking keeps Brutto, so the two together make PayPal's Netto.
void alsGebuehr(Buchungssatz& satz, const Betrag& gebuehr, const QString& kontoname);

// The values that direction and missing texts give a booking.
extern const QString unbekanntesKonto; // "Unbekannt", the other side of every booking
extern const QString artOhneAngabe;    // "Sonstiges", the type of a row that names none

// Sets the two accounts: the money leaves the account typed for an amount with "-".
void setzeRichtung(Buchungssatz& satz, bool ausgehend, const QString& kontoname);

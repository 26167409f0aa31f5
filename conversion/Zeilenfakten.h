#pragma once

#include "Betrag.h"

#include <QDate>

#include <optional>

class Pass;
class RecordCutter;

// What PayPal's "Auswirkung auf Guthaben" says of a row.
enum class Auswirkung : quint8
{
    OhneSpalte, // the export has no such column
    Memo,       // the row moves no money
    Bewegt,     // "Soll", "Haben", or what older years wrote
};

// What the "Guthaben" of a row says.
enum class Guthabenangabe : quint8
{
    OhneSpalte,  // the export has no such column
    OhneWert,    // empty
    Platzhalter, // the "..." of an item row under its payment in older downloads
    Unlesbar,    // something that is no amount
    Wert,        // the euro balance after the row, in `guthaben`
};

// The facts of one data row, read once from its values: what the rules, the balance chain
// and the overview decide on. A row that cannot be booked as it stands (no valid date or
// amount, a fee or Netto that is no amount, fewer fields than the header) is refused on
// reading, with its line.
struct Zeilenfakten
{
    QDate datum;
    // Date and time as seconds on a steady scale; nothing for a time that cannot be read. A
    // row without a time (no column, or an empty value) stands at the start of its day. Where
    // "Zeitzone" (or a word after the time) names the zone, the time is put on one clock
    // first: the zone words PayPal writes (MEZ/MESZ, CET/CEST, GMT/BST, PST/PDT, UTC) and the
    // region names of the time zone database ("Europe/Berlin").
    std::optional<qint64> zeitpunkt;
    // The wall clock of a region name shows this time twice (the night the clocks go back):
    // every such row of that night stands at the start of the doubled hour, for the balances
    // to order.
    bool zeitMehrdeutig = false;
    Betragswert brutto;
    std::optional<Betragswert> gebuehr; // nothing: no column, or no value
    std::optional<Betragswert> netto;   // the same
    Guthabenangabe guthabenangabe = Guthabenangabe::OhneSpalte;
    qint64 guthaben = 0;
    Auswirkung auswirkung = Auswirkung::OhneSpalte;
    bool euro = true;      // in euros, or the export names no currency
    bool memoArt = false;  // its type is one that never moves money (see Buchungsregeln.h)
    bool mitBezug = false; // it names a related code
    // Without the impact column: its status says it is completed, and its type is none of
    // an authorisation's rows, so it moved money (see Buchungsregeln.h).
    bool bewegtLautStatus = false;
};

// The columns that reading a row's facts takes; cut the row with it before reading.
Pass faktenPass(const RecordCutter& cutter);

// Reads the facts of record i, cut last with faktenPass.
Zeilenfakten liesFakten(RecordCutter& cutter, qsizetype i);

#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

// An amount as the booking script takes it: hundredths as digits, and the direction apart.
struct Betrag
{
    QString hundertstel;
    bool ausgehend = false; // the export wrote a leading "-"
};

// Reads a German amount: an optional "-", the whole part as digits (optionally grouped in
// threes by "."), then optionally "," and one or two decimal digits; white space around it
// is ignored. Gives nothing for any other text, the empty one included.
std::optional<Betrag> parseAmount(QStringView text);

// The same into an existing Betrag, whose text keeps its memory from one amount to the next;
// false for a text that is no amount, and `betrag` is then left in no particular state.
bool parseAmount(QStringView text, Betrag& betrag);
// The same for a text of ASCII characters only, read from its bytes.
bool parseAmount(QLatin1StringView ascii, Betrag& betrag);

// Whether parseAmount reads an amount from `text`, without writing its digits anywhere.
bool isAmount(QStringView text);

// An amount's value: signed hundredths, or `zuGross` (and 0) for one beyond what a qint64
// holds, which is then booked as its digits but cannot be added up.
struct Betragswert
{
    qint64 hundertstel = 0;
    bool zuGross = false;
};

// Reads the value of an amount of the form parseAmount reads; nothing for any other text.
std::optional<Betragswert> amountValue(QStringView text);
// The same for a text of ASCII characters only, as most values of an export are: read from
// its bytes, it needs no decoding first.
std::optional<Betragswert> amountValue(QLatin1StringView ascii);

// Whether `text` stands where a value would, but holds none: empty, or the "..." (or "…")
// that older downloads write into Gebühr, Netto and Guthaben of a cart's item rows.
bool isNoValue(QStringView text);
// The same for a text of ASCII characters only.
bool isNoValue(QLatin1StringView ascii);

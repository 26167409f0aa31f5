#include "Betrag.h"

#include "Trim.h"

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype countDigits(QStringView text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - pos;
}

// Copies `count` characters of `text` from `pos` to `out`, unless `out` is null because only
// the form is checked; gives the place after them. The pieces of an amount are a few digits
// long, too short to be worth a call to memmove.
QChar* copy(QStringView text, qsizetype pos, qsizetype count, QChar* out)
{
    if (out == nullptr)
        return nullptr;
    for (qsizetype k = 0; k < count; ++k)
        *out++ = text[pos + k];
    return out;
}

// The whole part: plain digits, or 1 to 3 digits followed by groups of "." and three digits.
// Writes its digits to `out` and advances both; false when the text does not fit.
bool readWholePart(QStringView text, qsizetype& pos, QChar*& out)
{
    const qsizetype lead = countDigits(text, pos);
    if (lead == 0)
        return false;
    out = copy(text, pos, lead, out);
    pos += lead;
    if (pos == text.size() || text[pos] != u'.')
        return true;
    if (lead > 3)
        return false;
    while (pos < text.size() && text[pos] == u'.') {
        if (countDigits(text, pos + 1) != 3)
            return false;
        out = copy(text, pos + 1, 3, out);
        pos += 4;
    }
    return true;
}

// The one reading of an amount's form. Writes the hundredths from `out` on and advances it
// (there must be room for two characters more than the text), or only checks the form when
// `out` is null. False when the text is no amount.
bool readAmount(QStringView text, QChar*& out, bool& ausgehend)
{
    text = trimmedView(text);
    ausgehend = false;
    qsizetype pos = 0;
    if (pos < text.size() && text[pos] == u'-') {
        ausgehend = true;
        ++pos;
    }
    if (!readWholePart(text, pos, out))
        return false;

    qsizetype decimals = 0;
    if (pos < text.size() && text[pos] == u',') {
        decimals = countDigits(text, pos + 1);
        if (decimals < 1 || decimals > 2)
            return false;
        out = copy(text, pos + 1, decimals, out);
        pos += 1 + decimals;
    }
    if (pos != text.size())
        return false;
    for (; out != nullptr && decimals < 2; ++decimals)
        *out++ = u'0';
    return true;
}

} // namespace

bool parseAmount(QStringView text, Betrag& betrag)
{
    // The digits are written straight into the text.
    betrag.hundertstel.resize(text.size() + 2);
    QChar* const begin = betrag.hundertstel.data();
    QChar* out = begin;
    if (!readAmount(text, out, betrag.ausgehend))
        return false;
    betrag.hundertstel.truncate(out - begin);
    return true;
}

bool isAmount(QStringView text)
{
    QChar* onlyChecked = nullptr;
    bool ausgehend = false;
    return readAmount(text, onlyChecked, ausgehend);
}

std::optional<Betrag> parseAmount(QStringView text)
{
    Betrag betrag;
    if (!parseAmount(text, betrag))
        return std::nullopt;
    return betrag;
}

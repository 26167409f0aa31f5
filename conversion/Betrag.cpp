#include "Betrag.h"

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

// The whole part: plain digits, or 1 to 3 digits followed by groups of "." and three digits.
// Appends its digits to `digits` and advances `pos`; false when the text does not fit.
bool readWholePart(QStringView text, qsizetype& pos, QString& digits)
{
    const qsizetype lead = countDigits(text, pos);
    if (lead == 0)
        return false;
    digits.append(text.sliced(pos, lead));
    pos += lead;
    if (pos == text.size() || text[pos] != u'.')
        return true;
    if (lead > 3)
        return false;
    while (pos < text.size() && text[pos] == u'.') {
        if (countDigits(text, pos + 1) != 3)
            return false;
        digits.append(text.sliced(pos + 1, 3));
        pos += 4;
    }
    return true;
}

} // namespace

std::optional<Betrag> parseAmount(QStringView text)
{
    text = text.trimmed();
    Betrag betrag;
    qsizetype pos = 0;
    if (pos < text.size() && text[pos] == u'-') {
        betrag.ausgehend = true;
        ++pos;
    }
    if (!readWholePart(text, pos, betrag.hundertstel))
        return std::nullopt;

    qsizetype decimals = 0;
    if (pos < text.size() && text[pos] == u',') {
        decimals = countDigits(text, pos + 1);
        if (decimals < 1 || decimals > 2)
            return std::nullopt;
        betrag.hundertstel.append(text.sliced(pos + 1, decimals));
        pos += 1 + decimals;
    }
    if (pos != text.size())
        return std::nullopt;
    betrag.hundertstel.append(QString(2 - decimals, u'0'));
    return betrag;
}

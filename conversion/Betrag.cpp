#include "Betrag.h"

#include "Trim.h"

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

const char16_t* skipDigits(const char16_t* from, const char16_t* end)
{
    while (from < end && isDigit(*from))
        ++from;
    return from;
}

// Copies the characters from `from` to `to` to `out` and advances it, unless `out` is null
// because only the form is checked. The pieces of an amount are a few digits long, too short
// to be worth a call to memmove.
void copy(const char16_t* from, const char16_t* to, QChar*& out)
{
    if (out == nullptr)
        return;
    while (from < to)
        *out++ = QChar(*from++);
}

// The one reading of an amount's form: an optional "-", the whole part as plain digits or
// as 1 to 3 digits followed by groups of "." and three digits, then optionally "," and one
// or two decimal digits. Writes the hundredths from `out` on and advances it (there must be
// room for two characters more than the text), or only checks the form when `out` is null.
// False when the text is no amount.
bool readAmount(QStringView text, QChar*& out, bool& ausgehend)
{
    text = trimmedView(text);
    const char16_t* next = text.utf16();
    const char16_t* const end = next + text.size();
    ausgehend = next < end && *next == u'-';
    if (ausgehend)
        ++next;

    const char16_t* const lead = next;
    next = skipDigits(next, end);
    if (next == lead)
        return false;
    copy(lead, next, out);
    if (next < end && *next == u'.') {
        if (next - lead > 3)
            return false;
        while (next < end && *next == u'.') {
            const char16_t* const group = next + 1;
            if (skipDigits(group, end) - group != 3)
                return false;
            copy(group, group + 3, out);
            next = group + 3;
        }
    }

    qsizetype decimals = 0;
    if (next < end && *next == u',') {
        const char16_t* const first = next + 1;
        next = skipDigits(first, end);
        decimals = next - first;
        if (decimals < 1 || decimals > 2)
            return false;
        copy(first, next, out);
    }
    if (next != end)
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

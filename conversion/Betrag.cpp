#include "Betrag.h"

#include "Trim.h"

#include <limits>

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Where the digits of an amount go while its form is read: nowhere when only the form is
// checked, into a text of hundredths, or into a number.
struct OnlyChecked
{
    void digit(char16_t) {}
    void zeros(qsizetype) {}
};

// Writes from `out` on and advances it; there must be room for two characters more than the
// text.
struct IntoText
{
    QChar* out;
    void digit(char16_t c) { *out++ = QChar(c); }
    void zeros(qsizetype count)
    {
        while (count-- > 0)
            *out++ = u'0';
    }
};

// The hundredths as a number; whether it fits a qint64 is asked once at the end.
struct IntoNumber
{
    quint64 value = 0;
    bool overflow = false;
    void digit(char16_t c)
    {
        overflow |= __builtin_mul_overflow(value, 10u, &value);
        overflow |= __builtin_add_overflow(value, unsigned(c - u'0'), &value);
    }
    void zeros(qsizetype count)
    {
        while (count-- > 0)
            digit(u'0');
    }
    bool tooLarge() const
    {
        return overflow || value > quint64(std::numeric_limits<qint64>::max());
    }
};

// Hands the digits from `from` on to `sink`; gives the place after the last of them.
template <typename Sink> const char16_t* takeDigits(const char16_t* from, const char16_t* end, Sink& sink)
{
    for (; from < end && isDigit(*from); ++from)
        sink.digit(*from);
    return from;
}

// The one reading of an amount's form: an optional "-", the whole part as plain digits or
// as 1 to 3 digits followed by groups of "." and three digits, then optionally "," and one
// or two decimal digits. Hands the digits of the hundredths to `sink` as it reads them, in
// one pass. False when the text is no amount; `sink` may then have taken some digits.
template <typename Sink> bool readAmount(QStringView text, Sink& sink, bool& ausgehend)
{
    text = trimmedView(text);
    const char16_t* next = text.utf16();
    const char16_t* const end = next + text.size();
    ausgehend = next < end && *next == u'-';
    if (ausgehend)
        ++next;

    const char16_t* const lead = next;
    next = takeDigits(next, end, sink);
    if (next == lead)
        return false;
    if (next < end && *next == u'.') {
        if (next - lead > 3)
            return false;
        while (next < end && *next == u'.') {
            const char16_t* const group = next + 1;
            next = takeDigits(group, end, sink);
            if (next - group != 3)
                return false;
        }
    }

    qsizetype decimals = 0;
    if (next < end && *next == u',') {
        const char16_t* const first = next + 1;
        next = takeDigits(first, end, sink);
        decimals = next - first;
        if (decimals < 1 || decimals > 2)
            return false;
    }
    if (next != end)
        return false;
    sink.zeros(2 - decimals);
    return true;
}

} // namespace

bool parseAmount(QStringView text, Betrag& betrag)
{
    // The digits are written straight into the text.
    betrag.hundertstel.resize(text.size() + 2);
    QChar* const begin = betrag.hundertstel.data();
    IntoText digits{begin};
    if (!readAmount(text, digits, betrag.ausgehend))
        return false;
    betrag.hundertstel.truncate(digits.out - begin);
    return true;
}

bool isAmount(QStringView text)
{
    OnlyChecked onlyChecked;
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

std::optional<Betragswert> amountValue(QStringView text)
{
    IntoNumber number;
    bool ausgehend = false;
    if (!readAmount(text, number, ausgehend))
        return std::nullopt;
    if (number.tooLarge())
        return Betragswert{0, true};
    const qint64 value = qint64(number.value);
    return Betragswert{ausgehend ? -value : value, false};
}

bool isNoValue(QStringView text)
{
    text = trimmedView(text);
    return text.isEmpty() || text == u"..." || text == u"…";
}

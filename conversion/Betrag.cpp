#include "Betrag.h"

#include "Trim.h"

#include <limits>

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

// Where the digits of an amount go while its form is read: nowhere when only the form is
// checked, into a text of hundredths, or into a number.
struct OnlyChecked
{
    void put(const char16_t*, const char16_t*) {}
    void zeros(qsizetype) {}
};

// Writes from `out` on and advances it; there must be room for two characters more than the
// text. The pieces of an amount are a few digits long, too short to be worth memmove.
struct IntoText
{
    QChar* out;
    void put(const char16_t* from, const char16_t* to)
    {
        while (from < to)
            *out++ = QChar(*from++);
    }
    void zeros(qsizetype count)
    {
        while (count-- > 0)
            *out++ = u'0';
    }
};

// The hundredths as a number. Up to 19 digits from the first that is not 0 fit into 64 bits
// without a check per digit; whether the number fits a qint64 is asked once at the end.
struct IntoNumber
{
    quint64 value = 0;
    int significant = 0;
    void put(const char16_t* from, const char16_t* to)
    {
        for (; from < to; ++from)
            digit(unsigned(*from - u'0'));
    }
    void zeros(qsizetype count)
    {
        while (count-- > 0)
            digit(0);
    }
    void digit(unsigned d)
    {
        value = value * 10 + d;
        significant += significant > 0 || d != 0;
    }
    bool tooLarge() const
    {
        return significant > 19 || value > quint64(std::numeric_limits<qint64>::max());
    }
};

// The one reading of an amount's form: an optional "-", the whole part as plain digits or
// as 1 to 3 digits followed by groups of "." and three digits, then optionally "," and one
// or two decimal digits. Hands the digits of the hundredths to `sink`. False when the text
// is no amount.
template <typename Sink> bool readAmount(QStringView text, Sink& sink, bool& ausgehend)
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
    sink.put(lead, next);
    if (next < end && *next == u'.') {
        if (next - lead > 3)
            return false;
        while (next < end && *next == u'.') {
            const char16_t* const group = next + 1;
            if (skipDigits(group, end) - group != 3)
                return false;
            sink.put(group, group + 3);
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
        sink.put(first, next);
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

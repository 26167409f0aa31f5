#include "Betrag.h"

#include "Trim.h"

#include <limits>

namespace {

template <typename Char> bool isDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// Where the digits of an amount go while its form is read: nowhere when only the form is
// checked, into a text of hundredths, or into a number.
struct OnlyChecked
{
    template <typename Char> void digit(Char) {}
};

// Writes from `out` on and advances it; there must be room for two characters more than the
// text.
struct IntoText
{
    QChar* out;
    template <typename Char> void digit(Char c) { *out++ = QChar(char16_t(c)); }
};

// The hundredths as a number, without a check per digit: up to 18 digits fit a qint64 in any
// case, and only a longer amount is read again with IntoCheckedNumber.
struct IntoNumber
{
    quint64 value = 0;
    int digits = 0;
    template <typename Char> void digit(Char c)
    {
        value = value * 10 + unsigned(c - Char('0'));
        ++digits;
    }
    bool mayBeTooLarge() const { return digits > 18; }
};

// The same with a check per digit; whether the number fits a qint64 is asked at the end.
struct IntoCheckedNumber
{
    quint64 value = 0;
    bool overflow = false;
    template <typename Char> void digit(Char c)
    {
        overflow |= __builtin_mul_overflow(value, 10u, &value);
        overflow |= __builtin_add_overflow(value, unsigned(c - Char('0')), &value);
    }
    bool tooLarge() const
    {
        return overflow || value > quint64(std::numeric_limits<qint64>::max());
    }
};

// Hands the digits from `from` on to `sink`; gives the place after the last of them.
template <typename Char, typename Sink> const Char* takeDigits(const Char* from, const Char* end, Sink& sink)
{
    for (; from < end && isDigit(*from); ++from)
        sink.digit(*from);
    return from;
}

// The one reading of an amount's form: an optional "-", the whole part as plain digits or
// as 1 to 3 digits followed by groups of "." and three digits, then optionally "," and one
// or two decimal digits. Hands the digits of the hundredths to `sink` as it reads them, in
// one pass. False when the text is no amount; `sink` may then have taken some digits.
template <typename Char, typename Sink>
bool readAmount(const Char* next, const Char* const end, Sink& sink, bool& ausgehend)
{
    if (next == end)
        return false;
    // Half the amounts of an export are debits: the sign is taken without a branch.
    ausgehend = *next == Char('-');
    next += ausgehend;

    const Char* const lead = next;
    next = takeDigits(next, end, sink);
    if (next == lead)
        return false;
    if (next < end && *next == Char('.')) {
        if (next - lead > 3)
            return false;
        while (next < end && *next == Char('.')) {
            // A group is three digits and no more, taken at once.
            const Char* const group = next + 1;
            if (end - group < 3 || !isDigit(group[0]) || !isDigit(group[1]) ||
                !isDigit(group[2]) || (end - group > 3 && isDigit(group[3])))
                return false;
            sink.digit(group[0]);
            sink.digit(group[1]);
            sink.digit(group[2]);
            next = group + 3;
        }
    }

    qsizetype decimals = 0;
    if (next < end && *next == Char(',')) {
        const Char* const first = next + 1;
        next = takeDigits(first, end, sink);
        decimals = next - first;
        if (decimals < 1 || decimals > 2)
            return false;
    }
    if (next != end)
        return false;
    // Hundredths: the decimals not written are zeros.
    for (; decimals < 2; ++decimals)
        sink.digit(Char('0'));
    return true;
}

// The same for a text, white space around it ignored.
template <typename Sink> bool readAmount(QStringView text, Sink& sink, bool& ausgehend)
{
    text = trimmedView(text);
    return readAmount(text.utf16(), text.utf16() + text.size(), sink, ausgehend);
}

template <typename Sink> bool readAmount(QLatin1StringView text, Sink& sink, bool& ausgehend)
{
    text = trimmedView(text);
    return readAmount(text.data(), text.data() + text.size(), sink, ausgehend);
}

// The digits are written straight into the text, which is resized only where its size
// changes: resizing is a call.
template <typename View> bool digitsInto(View text, Betrag& betrag)
{
    QString& hundertstel = betrag.hundertstel;
    if (hundertstel.size() < text.size() + 2 || !hundertstel.isDetached())
        hundertstel.resize(text.size() + 2);
    QChar* const begin = hundertstel.data();
    IntoText digits{begin};
    if (!readAmount(text, digits, betrag.ausgehend))
        return false;
    if (digits.out - begin != hundertstel.size())
        hundertstel.resize(digits.out - begin);
    return true;
}

template <typename View> std::optional<Betragswert> valueOf(View text)
{
    IntoNumber number;
    bool ausgehend = false;
    if (!readAmount(text, number, ausgehend))
        return std::nullopt;
    quint64 value = number.value;
    if (number.mayBeTooLarge()) {
        IntoCheckedNumber checked;
        readAmount(text, checked, ausgehend);
        if (checked.tooLarge())
            return Betragswert{0, true};
        value = checked.value;
    }
    // Negated without a branch where `ausgehend`: each bit flipped, and one added.
    const auto sign = -qint64(ausgehend);
    return Betragswert{(qint64(value) ^ sign) - sign, false};
}

} // namespace

bool parseAmount(QStringView text, Betrag& betrag)
{
    return digitsInto(text, betrag);
}

bool parseAmount(QLatin1StringView ascii, Betrag& betrag)
{
    return digitsInto(ascii, betrag);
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
    return valueOf(text);
}

std::optional<Betragswert> amountValue(QLatin1StringView ascii)
{
    return valueOf(ascii);
}

bool isNoValue(QStringView text)
{
    text = trimmedView(text);
    return text.isEmpty() || text == u"..." || text == u"…";
}

bool isNoValue(QLatin1StringView ascii)
{
    ascii = trimmedView(ascii);
    return ascii.isEmpty() || ascii == QLatin1StringView("...");
}

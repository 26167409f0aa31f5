#include "Datum.h"

#include "Trim.h"

#include <iterator>

namespace {

// The functions that read take a text (QStringView) or a text of ASCII characters
// (QLatin1StringView), which most values of an export are and which needs no decoding.

// Reads `count` ASCII digits at `pos`, advancing it.
template <typename View> std::optional<int> readDigits(View text, qsizetype& pos, qsizetype count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype end = pos + count; pos < end; ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// One or two digits, as a day or month of d.m.yyyy may have.
template <typename View> std::optional<int> readShortNumber(View text, qsizetype& pos)
{
    const bool twoDigits =
        pos + 1 < text.size() && text[pos + 1].unicode() >= u'0' && text[pos + 1].unicode() <= u'9';
    return readDigits(text, pos, twoDigits ? 2 : 1);
}

template <typename View> bool skip(View text, qsizetype& pos, char16_t expected)
{
    if (pos >= text.size() || text[pos].unicode() != expected)
        return false;
    ++pos;
    return true;
}

// A date as it was written, checked against the calendar but not turned into a day number:
// reading a date and writing it anew needs no more.
struct DateParts
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// Whether the calendar has the day: the Gregorian calendar, as QDate counts it, for the years
// 1 to 9999 that four digits write (there is no year 0).
bool isValidDay(int year, int month, int day)
{
    static constexpr int daysIn[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= daysIn[month] + (month == 2 && leap);
}

std::optional<DateParts> validDate(std::optional<int> year, std::optional<int> month,
                                   std::optional<int> day)
{
    if (!year || !month || !day || !isValidDay(*year, *month, *day))
        return std::nullopt;
    return DateParts{*year, *month, *day};
}

// The date's Julian day number, reckoned here rather than by QDate's calendar, which is a
// call; valid for every day isValidDay takes.
qint64 julianDay(DateParts parts)
{
    // Counted from March, so that a leap day ends the year.
    const int beforeMarch = parts.month <= 2 ? 1 : 0;
    const qint64 year = qint64(parts.year) + 4800 - beforeMarch;
    const int month = parts.month + 12 * beforeMarch - 3;
    return parts.day + (153 * month + 2) / 5 + 365 * year + year / 4 - year / 100 + year / 400 -
           32045;
}

template <typename View> std::optional<DateParts> parseGermanDate(View text)
{
    qsizetype pos = 0;
    const auto day = readShortNumber(text, pos);
    if (!day || !skip(text, pos, u'.'))
        return std::nullopt;
    const auto month = readShortNumber(text, pos);
    if (!month || !skip(text, pos, u'.'))
        return std::nullopt;
    const auto year = readDigits(text, pos, 4);
    return pos == text.size() ? validDate(year, month, day) : std::nullopt;
}

template <typename View> std::optional<DateParts> parseIsoDate(View text)
{
    qsizetype pos = 0;
    const auto year = readDigits(text, pos, 4);
    if (!year || !skip(text, pos, u'-'))
        return std::nullopt;
    const auto month = readDigits(text, pos, 2);
    if (!month || !skip(text, pos, u'-'))
        return std::nullopt;
    const auto day = readDigits(text, pos, 2);
    return pos == text.size() ? validDate(year, month, day) : std::nullopt;
}

// Writes the decimal digits of a non-negative number in front of `end`; gives their start.
char16_t* digitsBefore(char16_t* end, int number, int minimumDigits)
{
    do {
        *--end = char16_t(u'0' + number % 10);
        number /= 10;
        --minimumDigits;
    } while (number > 0 || minimumDigits > 0);
    return end;
}

// dd.mm.yyyy, the form of nearly every record, read in one go; nothing when the text has
// another form, which the general reading then tries.
template <typename View> std::optional<DateParts> parseFullGermanDate(View text)
{
    if (text.size() != 10 || text[2].unicode() != u'.' || text[5].unicode() != u'.')
        return std::nullopt;
    int value[10];
    for (const int k : {0, 1, 3, 4, 6, 7, 8, 9}) {
        const char16_t c = text[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value[k] = c - u'0';
    }
    return validDate(value[6] * 1000 + value[7] * 100 + value[8] * 10 + value[9],
                     value[3] * 10 + value[4], value[0] * 10 + value[1]);
}

template <typename View> std::optional<DateParts> readDateParts(View text)
{
    text = trimmedView(text);
    if (auto parts = parseFullGermanDate(text))
        return parts;
    if (auto parts = parseGermanDate(text))
        return parts;
    return parseIsoDate(text);
}

void writeDateParts(DateParts parts, QString& into)
{
    if (parts.year >= 1000 && parts.year <= 9999) {
        // The form of nearly every booking, dd.mm.yyyy, written in place.
        if (into.size() != 10 || !into.isDetached())
            into.resize(10);
        QChar* const out = into.data();
        const auto digit = [](int value) { return QChar(char16_t(u'0' + value)); };
        out[0] = digit(parts.day / 10);
        out[1] = digit(parts.day % 10);
        out[2] = u'.';
        out[3] = digit(parts.month / 10);
        out[4] = digit(parts.month % 10);
        out[5] = u'.';
        out[6] = digit(parts.year / 1000);
        out[7] = digit(parts.year / 100 % 10);
        out[8] = digit(parts.year / 10 % 10);
        out[9] = digit(parts.year % 10);
        return;
    }
    char16_t text[24];
    char16_t* const end = text + std::size(text);
    char16_t* begin = digitsBefore(end, parts.year < 0 ? -parts.year : parts.year, 1);
    if (parts.year < 0)
        *--begin = u'-';
    *--begin = u'.';
    begin = digitsBefore(begin, parts.month, 2);
    *--begin = u'.';
    begin = digitsBefore(begin, parts.day, 2);
    if (into.size() != end - begin || !into.isDetached())
        into.resize(end - begin);
    // Ten characters as a rule: a plain loop, no call to memmove.
    for (QChar* out = into.data(); begin < end; ++begin)
        *out++ = *begin;
}

template <typename View> std::optional<QDate> dateOf(View text)
{
    const auto parts = readDateParts(text);
    if (!parts)
        return std::nullopt;
    return QDate::fromJulianDay(julianDay(*parts));
}

template <typename View> bool rewriteDate(View text, QString& into)
{
    const auto parts = readDateParts(text);
    if (parts)
        writeDateParts(*parts, into);
    return parts.has_value();
}

template <typename View> std::optional<int> timeOfDayOf(View text)
{
    text = trimmedView(text);
    // A zone may follow after white space ("10:00:00 CET"); the column Zeitzone says the same
    // for every row, so it changes no order and is not read.
    for (qsizetype space = 1; space < text.size(); ++space) {
        if (text[space].unicode() == u' ') {
            text = text.first(space);
            break;
        }
    }
    qsizetype pos = 0;
    const auto hour = readShortNumber(text, pos);
    if (!hour || !skip(text, pos, u':'))
        return std::nullopt;
    const auto minute = readDigits(text, pos, 2);
    if (!minute)
        return std::nullopt;
    // A spreadsheet's re-save drops the seconds.
    std::optional<int> second = 0;
    if (pos < text.size() && (!skip(text, pos, u':') || !(second = readDigits(text, pos, 2))))
        return std::nullopt;
    if (pos != text.size() || *minute > 59 || *second > 59)
        return std::nullopt;
    const int seconds = (*hour * 60 + *minute) * 60 + *second;
    // 24:00:00 is the end of the day, the same moment as 00:00:00 of the next.
    if (*hour > 24 || (*hour == 24 && seconds != 24 * 3600))
        return std::nullopt;
    return seconds;
}

} // namespace

std::optional<QDate> parseDate(QStringView text)
{
    return dateOf(text);
}

std::optional<QDate> parseDate(QLatin1StringView ascii)
{
    return dateOf(ascii);
}

void formatDate(QDate date, QString& into)
{
    DateParts parts;
    date.getDate(&parts.year, &parts.month, &parts.day);
    writeDateParts(parts, into);
}

QString formatDate(QDate date)
{
    QString text;
    formatDate(date, text);
    return text;
}

bool isDate(QStringView text)
{
    return readDateParts(text).has_value();
}

bool reformatDate(QStringView text, QString& into)
{
    return rewriteDate(text, into);
}

bool reformatDate(QLatin1StringView ascii, QString& into)
{
    return rewriteDate(ascii, into);
}

std::optional<int> parseTimeOfDay(QStringView text)
{
    return timeOfDayOf(text);
}

std::optional<int> parseTimeOfDay(QLatin1StringView ascii)
{
    return timeOfDayOf(ascii);
}

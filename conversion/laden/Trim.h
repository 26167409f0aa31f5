#pragma once

#include <QLatin1StringView>
#include <QStringView>

// QStringView::trimmed, with the common case handled inline: a value without white space at
// either end, as nearly every date and amount of an export is, comes back as it is.
inline QStringView trimmedView(QStringView text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

// The same for a text of ASCII characters only, where white space is plain ASCII too:
// space, and tab to carriage return.
inline QLatin1StringView trimmedView(QLatin1StringView ascii)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    while (begin < end && isSpace(*begin))
        ++begin;
    while (begin < end && isSpace(end[-1]))
        --end;
    return QLatin1StringView(begin, end);
}

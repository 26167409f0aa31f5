#pragma once

#include <QStringView>

// QStringView::trimmed, with the common case handled inline: a value without white space at
// either end, as nearly every date and amount of an export is, comes back as it is.
inline QStringView trimmedView(QStringView text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

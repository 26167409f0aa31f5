#include "VisibleText.h"

QString visibleText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20)
            shown.append(QChar(0x2400 + code));
        else if (code == 0x7F)
            shown.append(QChar(0x2421));
        else if (code >= 0x80 && code < 0xA0)
            shown.append(QChar(QChar::ReplacementCharacter));
        else
            shown.append(c);
    }
    return shown;
}

QString quotedValue(QStringView value)
{
    constexpr qsizetype maxShown = 40;
    const QString shown = value.size() > maxShown
                              ? visibleText(value.first(maxShown)) + QStringLiteral("…")
                              : visibleText(value);
    return QStringLiteral("„%1“").arg(shown);
}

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

#pragma once

#include <QString>
#include <QStringView>

// `text` as a message box can show it: a control character, which would be invisible there or
// break its line, appears as its picture (␀, ␉, ␊, ␡); those of the upper range (0x80 to
// 0x9F), which have none, as "�". A date that reads „1.1.2021“ and is still refused then shows
// why.
QString visibleText(QStringView text);

// A value named in a sentence: visible as above, in German quotes, and cut short after 40
// characters (a whole file without a line break, say).
QString quotedValue(QStringView value);

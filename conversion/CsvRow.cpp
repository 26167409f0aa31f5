/*
 * Appends straight to `out` without clearing it, so rows add up in one buffer. A value is copied
 * only when its UTF-8 holds a quote: a"b goes out as "a""b".
 */
#include "CsvRow.h"

void appendCsvRow(QByteArray& out, const QStringList& values)
{
    bool first = true;
    for (const QString& value : values) {
        if (!first)
            out.append(',');
        first = false;
        out.append('"');
        const QByteArray utf8 = value.toUtf8();
        if (utf8.contains('"'))
            out.append(QByteArray(utf8).replace("\"", "\"\""));
        else
            out.append(utf8);
        out.append('"');
    }
    out.append('\n');
}

#include "Fields.h"

void cutFields(QStringView record, qsizetype limit, RawFields& fields)
{
    fields.clear();
    if (limit <= 0)
        return;
    bool inQuotes = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const char16_t c = record[i].unicode();
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (c == u',' && !inQuotes) {
            fields.append(record.sliced(start, i - start));
            if (fields.size() == limit)
                return;
            start = i + 1;
        }
    }
    fields.append(record.sliced(start));
}

QString fieldText(QStringView rawField)
{
    if (!rawField.contains(u'"'))
        return rawField.toString();

    QString value;
    value.reserve(rawField.size());
    bool inQuotes = false;
    for (qsizetype i = 0; i < rawField.size(); ++i) {
        const QChar c = rawField[i];
        if (c != u'"') {
            value.append(c);
        } else if (inQuotes && i + 1 < rawField.size() && rawField[i + 1] == u'"') {
            value.append(c);
            ++i;
        } else {
            inQuotes = !inQuotes;
        }
    }
    return value;
}

bool quotesClosed(QStringView record)
{
    return record.count(u'"') % 2 == 0;
}

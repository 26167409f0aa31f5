#pragma once

#include <QDate>
#include <QString>

// The mark of a booking recorded during this test: the record notes the time of the test's own
// run, which is today or, for a test that crossed midnight, yesterday. `gezeigt` picks between
// the two; anything else is answered with today's mark.
inline QString uebergebenHeute(const QString& gezeigt)
{
    const QDate heute = QDate::currentDate();
    for (const QDate& tag : {heute, heute.addDays(-1)}) {
        const QString mark = QStringLiteral("übergeben am ") + tag.toString(u"dd.MM.yyyy");
        if (gezeigt == mark)
            return mark;
    }
    return QStringLiteral("übergeben am ") + heute.toString(u"dd.MM.yyyy");
}

#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

// Reads a booking date written as d.m.yyyy (day and month with one or two digits) or as
// yyyy-mm-dd, with white space around it ignored. Gives nothing for any other text and for
// a date that the calendar does not have.
std::optional<QDate> parseDate(QStringView text);
// The same for a text of ASCII characters only, read from its bytes.
std::optional<QDate> parseDate(QLatin1StringView ascii);
// Whether parseDate reads a date from `text`, without making one.
bool isDate(QStringView text);

// dd.mm.yyyy, the year without leading zeros.
QString formatDate(QDate date);
// The same written over `into`, in its memory where it is large enough and not shared.
void formatDate(QDate date, QString& into);

// Reads a date as parseDate does and writes it over `into` as formatDate does, without a
// QDate on the way; false, and `into` unchanged, for a text that is no date.
bool reformatDate(QStringView text, QString& into);
// The same for a text of ASCII characters only, read from its bytes.
bool reformatDate(QLatin1StringView ascii, QString& into);

// Reads a time of day written as hh:mm:ss or hh:mm (the hour with one or two digits), with
// white space around it and a zone word after it ("10:00:00 CET") ignored, as seconds since
// midnight; 24:00:00 is 86400. Gives nothing for any other text.
std::optional<int> parseTimeOfDay(QStringView text);
// The same for a text of ASCII characters only.
std::optional<int> parseTimeOfDay(QLatin1StringView ascii);

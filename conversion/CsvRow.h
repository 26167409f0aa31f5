#pragma once

#include <QByteArray>
#include <QStringList>

// Appends one CSV row in UTF-8: every value enclosed in double quotes, an inner quote
// written twice, the values separated by commas, the row ended by "\n". A line break
// inside a value stays inside its quotes.
void appendCsvRow(QByteArray& out, const QStringList& values);

#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <span>

// Appends one CSV row in UTF-8: every value enclosed in double quotes, an inner quote
// written twice, the values separated by commas, the row ended by "\n". A line break
// inside a value stays inside its quotes. A lone UTF-16 surrogate, which no UTF-8 can
// express, is written as "?".
void appendCsvRow(QByteArray& out, std::span<const QStringView> values);
void appendCsvRow(QByteArray& out, const QStringList& values);

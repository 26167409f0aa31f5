#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <functional>
#include <optional>
#include <span>

// The fields of one record, as they stand in its bytes: cut at separators (a comma, or in a
// German spreadsheet's re-save a semicolon) outside double quotes, with their quote
// characters still in place. Quotes and separators are ASCII, which UTF-8 and Windows-1252
// write alike and which no byte of another character is, so records are cut as bytes.
using RawFields = QVarLengthArray<QByteArrayView, 48>;

// Cuts `record` into at most `limit` fields (the rest of the record is not looked at).
// A record with c such separators has c + 1 fields.
void cutFields(QByteArrayView record, qsizetype limit, RawFields& fields, char separator = ',');

// Calls `field` with every field of `record` in turn, without keeping them.
void forEachField(QByteArrayView record, char separator,
                  const std::function<void(QByteArrayView)>& field);

// Keeps only the fields whose numbers (counted from 1) `columns` lists, in ascending order
// and without repeats: fields[k] is field columns[k] as cutFields cuts it, or a null view
// when the record has fewer fields. The record is looked at only up to the last of them.
// Where the bytes after the record may be read up to `readableEnd`, its end is looked at in
// place rather than in a copy.
void cutColumns(QByteArrayView record, std::span<const qsizetype> columns, RawFields& fields,
                char separator = ',', const char* readableEnd = nullptr);

// The separator of an export, told by its header: a tab when the header holds more tabs than
// commas and than semicolons outside quotes (PayPal's "tabulatorgetrennt" download), else ";"
// when it holds more semicolons than commas, else ",". A spreadsheet saving as German CSV
// writes ";".
char separatorOf(QByteArrayView header);

// A field's value: the quotes that enclose a value are removed, a doubled quote inside a
// quoted value stands for one quote, and text outside the quotes stays as it is.
QByteArray fieldText(QByteArrayView rawField);

// The value of a field that needs no rewriting, as a piece of the record: one without quotes,
// or one whose only quotes enclose it. Nearly every field of an export is one of these; for
// any other, nothing.
std::optional<QByteArrayView> plainValue(QByteArrayView rawField);

// The same value, as a view wherever one serves: a field without quotes, or one whose only
// quotes enclose it, is a piece of the record itself. Any other field's value is written
// into `scratch`, and the view shows that; it stays valid until `scratch` changes.
QByteArrayView fieldValue(QByteArrayView rawField, QByteArray& scratch);

// Whether every quote opened in the record is closed again.
bool quotesClosed(QByteArrayView record);

#pragma once

#include <QByteArrayView>
#include <QString>

// The text of a stored record's bytes. A record is kept as the file wrote it: UTF-8, or where
// it is not valid UTF-8, Windows-1252 (`windows1252`). White space is what QChar::isSpace
// calls so, in either encoding.

// `bytes` without the white space at their end.
QByteArrayView withoutTrailingSpace(QByteArrayView bytes, bool windows1252);

// `bytes` without the white space at either end.
QByteArrayView trimmedBytes(QByteArrayView bytes, bool windows1252);

// Writes the text of `bytes` over `text`, in its memory where that is large enough.
void decodeInto(QByteArrayView bytes, bool windows1252, QString& text);

// The text of `bytes`.
QString decoded(QByteArrayView bytes, bool windows1252);

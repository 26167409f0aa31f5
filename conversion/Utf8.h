#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Decodes UTF-8 as Qt's own decoder does, and checks it on the way as
// QByteArrayView::isValidUtf8 does: gives nothing for bytes that are not valid UTF-8 (a
// stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF, a
// sequence cut short). A byte-order mark is a character like any other.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

// The same into `out`, which has room for bytes.size() units; gives the number of units
// written, or -1 for bytes that are not valid UTF-8.
qsizetype decodeUtf8(QByteArrayView bytes, char16_t* out);

// The length of the valid UTF-8 sequence of two to four bytes that begins at `in` and ends
// before `end`, or 0 where none begins there (by the same rules).
int utf8SequenceLength(const unsigned char* in, const unsigned char* end);

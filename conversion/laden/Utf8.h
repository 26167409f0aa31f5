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
// before `end`, or 0 where none begins there (by the same rules). Defined here, as the reader
// asks it for every character beyond ASCII.
inline int utf8SequenceLength(const unsigned char* in, const unsigned char* end)
{
    const auto isContinuation = [](unsigned char byte) { return (byte & 0xC0u) == 0x80u; };
    // The ranges of the second byte are those of the Unicode standard's table of well-formed
    // sequences: they rule out overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char lead = in[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - in < length || in[1] < low || in[1] > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (!isContinuation(in[k]))
            return 0;
    return length;
}

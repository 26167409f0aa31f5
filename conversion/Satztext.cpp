#include "Satztext.h"

#include "Utf8.h"
#include "Windows1252.h"

namespace {

bool isAsciiSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Windows-1252 writes only one white space character beyond ASCII: the no-break space.
bool isWindows1252Space(unsigned char byte)
{
    return isAsciiSpace(byte) || byte == 0xA0;
}

unsigned char byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// The UTF-8 character that ends at `end` (valid UTF-8 only): its first byte and code point.
char32_t characterBefore(QByteArrayView bytes, qsizetype end, qsizetype& start)
{
    start = end - 1;
    while (start > 0 && (byteAt(bytes, start) & 0xC0u) == 0x80u)
        --start;
    const unsigned char lead = byteAt(bytes, start);
    const qsizetype length = end - start;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (qsizetype k = start + 1; k < end; ++k)
        code = (code << 6) | (byteAt(bytes, k) & 0x3Fu);
    return code;
}

// The UTF-8 character that begins at `start`: its code point, and where the next begins.
char32_t characterAt(QByteArrayView bytes, qsizetype start, qsizetype& next)
{
    const unsigned char lead = byteAt(bytes, start);
    const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    next = std::min(start + length, bytes.size());
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (qsizetype k = start + 1; k < next; ++k)
        code = (code << 6) | (byteAt(bytes, k) & 0x3Fu);
    return code;
}

// Whether the character that ends at `end` is white space; `start` tells where it begins.
bool spaceEndingAt(QByteArrayView bytes, qsizetype end, bool windows1252, qsizetype& start)
{
    const unsigned char last = byteAt(bytes, end - 1);
    if (last < 0x80 || windows1252) {
        start = end - 1;
        return windows1252 ? isWindows1252Space(last) : isAsciiSpace(last);
    }
    return QChar::isSpace(characterBefore(bytes, end, start));
}

// Whether the character that begins at `start` is white space; `next` tells where it ends.
bool spaceStartingAt(QByteArrayView bytes, qsizetype start, bool windows1252, qsizetype& next)
{
    const unsigned char first = byteAt(bytes, start);
    if (first < 0x80 || windows1252) {
        next = start + 1;
        return windows1252 ? isWindows1252Space(first) : isAsciiSpace(first);
    }
    return QChar::isSpace(characterAt(bytes, start, next));
}

} // namespace

QByteArrayView withoutTrailingSpace(QByteArrayView bytes, bool windows1252)
{
    qsizetype end = bytes.size();
    qsizetype start = 0;
    while (end > 0 && spaceEndingAt(bytes, end, windows1252, start))
        end = start;
    return bytes.first(end);
}

QByteArrayView trimmedBytes(QByteArrayView bytes, bool windows1252)
{
    bytes = withoutTrailingSpace(bytes, windows1252);
    qsizetype start = 0;
    qsizetype next = 0;
    while (start < bytes.size() && spaceStartingAt(bytes, start, windows1252, next))
        start = next;
    return bytes.sliced(start);
}

void decodeInto(QByteArrayView bytes, bool windows1252, QString& text)
{
    // Never more UTF-16 units than bytes; resizing a text of its own keeps its memory.
    text.resize(bytes.size());
    auto* const out = reinterpret_cast<char16_t*>(text.data());
    if (windows1252) {
        fromWindows1252(bytes, out);
        return;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // Most values are a few ASCII characters: widened here, without a call.
    qsizetype k = 0;
    while (k < size && in[k] < 0x80) {
        out[k] = in[k];
        ++k;
    }
    if (k == size)
        return;
    const qsizetype units = decodeUtf8(bytes.sliced(k), out + k);
    // The store keeps only valid UTF-8 as UTF-8; should anything else come here, its bytes
    // are read the other way rather than lost.
    if (units < 0)
        fromWindows1252(bytes, out);
    else
        text.truncate(k + units);
}

QString decoded(QByteArrayView bytes, bool windows1252)
{
    QString text;
    decodeInto(bytes, windows1252, text);
    return text;
}

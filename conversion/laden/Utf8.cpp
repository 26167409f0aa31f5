#include "Utf8.h"

#include <bit>

#include "Simd.h"

namespace {

unsigned payload(unsigned char byte)
{
    return byte & 0x3Fu;
}

// Decodes the sequence of two to four bytes that starts at `in`, writing one or two units
// to `out`; gives its length, or 0 when it is not valid UTF-8.
int decodeSequence(const unsigned char* in, const unsigned char* end, char16_t*& out)
{
    const int length = utf8SequenceLength(in, end);
    if (length == 0)
        return 0;
    const unsigned char lead = in[0];
    if (length == 2) {
        *out++ = char16_t(((lead & 0x1Fu) << 6) | payload(in[1]));
    } else if (length == 3) {
        *out++ = char16_t(((lead & 0x0Fu) << 12) | (payload(in[1]) << 6) | payload(in[2]));
    } else {
        const char32_t code = ((lead & 0x07u) << 18) | (payload(in[1]) << 12) |
                              (payload(in[2]) << 6) | payload(in[3]);
        *out++ = QChar::highSurrogate(code);
        *out++ = QChar::lowSurrogate(code);
    }
    return length;
}

} // namespace

qsizetype decodeUtf8(QByteArrayView bytes, char16_t* const begin)
{
    char16_t* out = begin;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();

    // One character that is not ASCII, or a byte that is; false when it is no valid UTF-8.
    const auto decodeOne = [&]() {
        if (*in < 0x80) {
            *out++ = *in++;
            return true;
        }
        const int length = decodeSequence(in, end, out);
        in += length;
        return length != 0;
    };
#ifdef UMBUCHAR_SSE2
    // Sixteen bytes at a time while there are sixteen: most of an export is ASCII.
    const __m128i zero = _mm_setzero_si128();
    while (end - in >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // Widened whole, though only the part before the first non-ASCII byte counts; the
        // rest is written over. There is room: a byte never gives more than one unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
        const unsigned nonAscii = unsigned(_mm_movemask_epi8(chunk));
        if (nonAscii == 0) {
            in += 16;
            out += 16;
            continue;
        }
        const int ascii = std::countr_zero(nonAscii);
        in += ascii;
        out += ascii;
        if (!decodeOne())
            return -1;
    }
    // The last few bytes, taken with the sixteen that end the text: where those are all
    // ASCII, the bytes before them gave a unit each, and are written again alike. That spares
    // a loop whose length changes from text to text.
    if (in < end && bytes.size() >= 16) {
        const auto* const window = end - 16;
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
        if (_mm_movemask_epi8(chunk) == 0) {
            char16_t* const start = out - (in - window);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(start), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(start + 8), _mm_unpackhi_epi8(chunk, zero));
            out = start + 16;
            in = end;
        }
    }
#endif
    while (in < end) {
        if (!decodeOne())
            return -1;
    }
    return out - begin;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Never more UTF-16 units than bytes: two or three bytes give one unit, four give two.
    QString text(bytes.size(), Qt::Uninitialized);
    const qsizetype units = decodeUtf8(bytes, reinterpret_cast<char16_t*>(text.data()));
    if (units < 0)
        return std::nullopt;
    text.truncate(units);
    return text;
}

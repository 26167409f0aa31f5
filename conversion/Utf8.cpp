#include "Utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t replacement = 0xFFFD;

// Copies the ASCII bytes at the start of [in, end) to `out`, widened to UTF-16, and gives
// their number; most of an export is ASCII. Works in steps of sixteen or eight bytes and
// may stop short of the first non-ASCII byte, which is left to the caller.
std::ptrdiff_t copyAsciiRun(const unsigned char* in, const unsigned char* end, char16_t* out)
{
    const unsigned char* const start = in;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - in >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // Widened whole, though only the part before the first non-ASCII byte counts; the
        // rest is written over later. There is room: a byte never gives more than one unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned nonAscii = unsigned(_mm_movemask_epi8(bytes));
        const int ascii = nonAscii == 0 ? 16 : std::countr_zero(nonAscii);
        in += ascii;
        out += ascii;
        if (ascii < 16)
            break;
    }
#else
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        if ((word & 0x8080808080808080u) != 0)
            break;
        for (int k = 0; k < 8; ++k)
            out[k] = in[k];
        in += 8;
        out += 8;
    }
#endif
    return in - start;
}

unsigned continuation(unsigned char byte)
{
    return byte & 0x3Fu;
}

} // namespace

QString decodeValidUtf8(QByteArrayView bytes)
{
    // Never more UTF-16 units than bytes: two or three bytes give one unit, four give two.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();

    while (in < end) {
        const std::ptrdiff_t ascii = copyAsciiRun(in, end, out);
        in += ascii;
        out += ascii;
        if (in == end)
            break;
        const unsigned char lead = *in;
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if ((lead >= 0x80 && lead < 0xC0) || end - in < length) {
            *out++ = replacement;
            ++in;
            continue;
        }
        if (length == 1) {
            *out++ = lead;
        } else if (length == 2) {
            *out++ = char16_t(((lead & 0x1Fu) << 6) | continuation(in[1]));
        } else if (length == 3) {
            *out++ = char16_t(((lead & 0x0Fu) << 12) | (continuation(in[1]) << 6) |
                              continuation(in[2]));
        } else {
            const char32_t code = ((lead & 0x07u) << 18) | (continuation(in[1]) << 12) |
                                  (continuation(in[2]) << 6) | continuation(in[3]);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        }
        in += length;
    }
    text.truncate(out - begin);
    return text;
}

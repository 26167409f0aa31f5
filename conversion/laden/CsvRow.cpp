#include "CsvRow.h"

#include <QVarLengthArray>

#include <bit>

#include "Simd.h"

namespace {

char* putUtf8(char* out, char32_t code)
{
    if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (code & 0x3F));
    return out;
}

// Writes one character, the UTF-16 unit `c` at `next - 1`, and gives the place after it;
// advances `next` past the second unit of a surrogate pair.
char* putCharacter(char* out, char16_t c, const char16_t*& next, const char16_t* end)
{
    if (c < 0x80) {
        *out++ = char(c);
        if (c == u'"')
            *out++ = '"';
    } else if (!QChar::isSurrogate(c)) {
        out = putUtf8(out, c);
    } else if (QChar::isHighSurrogate(c) && next < end && QChar::isLowSurrogate(*next)) {
        out = putUtf8(out, QChar::surrogateToUcs4(c, *next++));
    } else {
        *out++ = '?'; // as QString::toUtf8 writes an unpaired surrogate
    }
    return out;
}

// Encodes and quotes in one pass, straight into the row: no text is made per value. There
// must be room for three bytes for each UTF-16 unit (a doubled quote takes two, a surrogate
// pair four for its two units) and the two enclosing quotes.
char* putQuoted(char* out, QStringView value)
{
    *out++ = '"';
    const char16_t* next = value.utf16();
    const char16_t* const end = next + value.size();
#ifdef UMBUCHAR_SSE2
    // Eight units at a time while there are eight: those that are ASCII and no quote need
    // neither encoding nor doubling, and they are most of a row.
    const __m128i highBits = _mm_set1_epi16(qint16(0xFF80));
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i zero = _mm_setzero_si128();
    while (end - next >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero);
        const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(units, quote), ascii);
        // Written whole, though only the plain units before the first other one count; the
        // room for three bytes a unit leaves space for it.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
        const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(plain, plain))) & 0xFFu;
        if (other == 0) {
            next += 8;
            out += 8;
            continue;
        }
        const int count = std::countr_zero(other);
        next += count;
        out += count;
        const char16_t c = *next++;
        out = putCharacter(out, c, next, end);
    }
    // The last few units, taken with the eight that end the value: where those are all plain,
    // the ones already written before them took a byte each, and are written again alike.
    // That spares a loop whose length changes from value to value.
    if (next < end && value.size() >= 8) {
        const char16_t* const window = end - 8;
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero);
        const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(units, quote), ascii);
        if (_mm_movemask_epi8(plain) == 0xFFFF) {
            char* const start = out - (next - window);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(start), _mm_packus_epi16(units, units));
            out = start + 8;
            next = end;
        }
    }
#endif
    while (next < end) {
        const char16_t c = *next++;
        out = putCharacter(out, c, next, end);
    }
    *out++ = '"';
    return out;
}

} // namespace

void appendCsvRow(QByteArray& out, std::span<const QStringView> values)
{
    // Room for the longest the row can be, made once; what is not used is cut off again.
    qsizetype room = 1;
    for (const QStringView value : values)
        room += 3 * value.size() + 3;
    const qsizetype start = out.size();
    out.resize(start + room);

    char* p = out.data() + start;
    bool first = true;
    for (const QStringView value : values) {
        if (!first)
            *p++ = ',';
        first = false;
        p = putQuoted(p, value);
    }
    *p++ = '\n';
    out.truncate(p - out.constData());
}

void appendCsvRow(QByteArray& out, const QStringList& values)
{
    const QVarLengthArray<QStringView, 16> views(values.cbegin(), values.cend());
    appendCsvRow(out, std::span(views.cbegin(), views.cend()));
}

#include "Zeilenzaehlung.h"

#include <bit>

#include "Simd.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The first "\r" or "\n" from `from` on, or `end`.
const char* findBreak(const char* from, const char* end)
{
#ifdef UMBUCHAR_SSE2
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i newline = _mm_set1_epi8('\n');
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned breaks = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, newline))));
        if (breaks != 0)
            return from + std::countr_zero(breaks);
    }
#endif
    for (; from < end; ++from)
        if (*from == '\r' || *from == '\n')
            return from;
    return end;
}

} // namespace

void Zeilenzaehlung::feed(QByteArrayView bytes)
{
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next < end) {
        if (m_afterCarriageReturn) {
            m_afterCarriageReturn = false;
            if (*next == '\n') {
                ++next;
                continue;
            }
        }
        const char* const lineBreak = findBreak(next, end);
        m_bytesInLine = m_bytesInLine || lineBreak != next;
        for (const char* c = next; !m_text && c < lineBreak; ++c)
            m_text = !isBlank(*c);
        if (lineBreak == end)
            break;
        endLine();
        m_afterCarriageReturn = *lineBreak == '\r';
        next = lineBreak + 1;
    }
}

void Zeilenzaehlung::finish()
{
    // A line break at the very end starts no line; an empty file is one empty line.
    if (m_bytesInLine || !m_anyLine)
        endLine();
}

void Zeilenzaehlung::endLine()
{
    m_anyLine = true;
    ++m_zeilen;
    if (m_text) {
        ++m_mitText;
        m_inLeerlauf = false;
    } else if (!m_inLeerlauf) {
        ++m_leerlaeufe;
        m_inLeerlauf = true;
    }
    m_text = false;
    m_bytesInLine = false;
}

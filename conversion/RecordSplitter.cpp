#include "RecordSplitter.h"

#include <bit>

#include "Simd.h"

namespace {

qsizetype withoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return end;
}

#ifdef UMBUCHAR_SSE2
bool oddBits(unsigned mask)
{
    // Folded onto itself rather than counted: std::popcount becomes a call into the runtime
    // library where the processor's own instruction may not be assumed.
    mask ^= mask >> 8;
    mask ^= mask >> 4;
    mask ^= mask >> 2;
    mask ^= mask >> 1;
    return (mask & 1) != 0;
}
#endif

// The first line break ("\r" or "\n") from `from` on, or `end`, whether an odd number of
// quotes stands before it, and whether a NUL does. One pass over the line, sixteen bytes at a
// time, answers all three.
const char* findLineBreak(const char* from, const char* end, bool& oddQuotes, bool& nul)
{
    oddQuotes = false;
    nul = false;
#ifdef UMBUCHAR_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    unsigned quotesSoFar = 0; // quote bits of the blocks passed, folded with exclusive or
    unsigned nulsSoFar = 0;
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const unsigned nuls = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        const unsigned breaks = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, newline))));
        if (breaks != 0) {
            const int at = std::countr_zero(breaks);
            const unsigned before = (1u << at) - 1;
            oddQuotes = oddBits(quotesSoFar ^ (quotes & before));
            nul = (nulsSoFar | (nuls & before)) != 0;
            return from + at;
        }
        quotesSoFar ^= quotes;
        nulsSoFar |= nuls;
    }
    oddQuotes = oddBits(quotesSoFar);
    nul = nulsSoFar != 0;
#endif
    for (; from < end; ++from) {
        if (*from == '\r' || *from == '\n')
            return from;
        oddQuotes ^= *from == '"';
        nul = nul || *from == '\0';
    }
    return end;
}

} // namespace

void RecordSplitter::feed(QByteArrayView bytes)
{
    const char* const end = bytes.data() + bytes.size();
    const char* next = bytes.data(); // first byte not yet looked at
    if (m_afterCarriageReturn && next < end) {
        m_afterCarriageReturn = false;
        if (*next == '\n')
            ++next;
    }
    const char* start = next; // first byte of the current record not yet kept in m_record

    // Line by line: a line leaves the quotes open when it holds an odd number of them, and a
    // line break inside quotes belongs to the value rather than ending the record.
    while (next < end) {
        bool oddQuotes = false;
        bool nul = false;
        const char* const lineBreak = findLineBreak(next, end, oddQuotes, nul);
        m_inQuotes ^= oddQuotes;
        m_nul = m_nul || nul;
        if (lineBreak == end)
            break;
        ++m_line;
        if (m_inQuotes) {
            m_record.append(start, lineBreak - start);
            m_record.append('\n');
        } else {
            endRecord(QByteArrayView(start, lineBreak));
        }
        next = lineBreak + 1;
        if (*lineBreak == '\r') {
            if (next == end)
                m_afterCarriageReturn = true;
            else if (*next == '\n')
                ++next;
        }
        start = next;
    }
    m_record.append(start, end - start);
}

void RecordSplitter::endRecord(QByteArrayView tail)
{
    QString record;
    if (m_record.isEmpty()) {
        // The common case: the record lies within one piece and is decoded from it directly.
        record = m_decode(tail);
    } else {
        m_record.append(tail);
        record = m_decode(m_record);
        m_record.clear();
    }
    record.truncate(withoutTrailingSpace(record));
    m_store.anhaengen(std::move(record), m_recordLine, m_inQuotes, m_nul);
    m_recordLine = m_line;
    m_nul = false;
}

void RecordSplitter::finish()
{
    // A line break after the last line ends the file rather than starting an empty record;
    // only a file without any content keeps its single empty record.
    if (m_record.isEmpty() && !m_store.istLeer())
        return;
    endRecord({});
}

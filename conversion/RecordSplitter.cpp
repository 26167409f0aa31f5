#include "RecordSplitter.h"

#include "Satztext.h"
#include "Utf8.h"

#include <bit>
#include <cstring>

#include "Simd.h"

namespace {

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

// What one look along a line finds before its break.
struct LineFacts
{
    bool oddQuotes = false;
    bool nul = false;
    bool nonAscii = false;
};

// The first line break ("\r" or "\n") from `from` on, or `end`, and whether an odd number of
// quotes, a NUL or a byte that is not ASCII stands before it. One pass over the line, sixteen
// bytes at a time, answers all of it.
char* findLineBreak(char* from, char* end, LineFacts& facts)
{
    facts = {};
#ifdef UMBUCHAR_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    unsigned quotesSoFar = 0; // quote bits of the blocks passed, folded with exclusive or
    unsigned nulsSoFar = 0;
    unsigned highSoFar = 0;
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const unsigned nuls = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        const unsigned high = unsigned(_mm_movemask_epi8(bytes));
        const unsigned breaks = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, newline))));
        if (breaks != 0) {
            const int at = std::countr_zero(breaks);
            const unsigned before = (1u << at) - 1;
            facts.oddQuotes = oddBits(quotesSoFar ^ (quotes & before));
            facts.nul = (nulsSoFar | (nuls & before)) != 0;
            facts.nonAscii = (highSoFar | (high & before)) != 0;
            return from + at;
        }
        quotesSoFar ^= quotes;
        nulsSoFar |= nuls;
        highSoFar |= high;
    }
    facts.oddQuotes = oddBits(quotesSoFar);
    facts.nul = nulsSoFar != 0;
    facts.nonAscii = highSoFar != 0;
#endif
    for (; from < end; ++from) {
        if (*from == '\r' || *from == '\n')
            return from;
        facts.oddQuotes ^= *from == '"';
        facts.nul = facts.nul || *from == '\0';
        facts.nonAscii = facts.nonAscii || (*from & 0x80) != 0;
    }
    return end;
}

class Splitter
{
public:
    explicit Splitter(QByteArray bytes) : m_store(std::move(bytes)) {}

    Zeilenspeicher split(char* base, qsizetype start, qsizetype size)
    {
        m_base = base;
        char* next = base + start;
        char* const end = base + size;
        do {
            next = record(next, end);
        } while (next < end);
        return std::move(m_store);
    }

private:
    // Reads the record that begins at `from`, appends it, and gives where the next begins.
    char* record(char* from, char* end)
    {
        const qint64 line = m_line;
        bool inQuotes = false;
        LineFacts seen;
        char* out = nullptr; // once a quoted "\r\n" became "\n": where the record's bytes go on
        char* next = from;
        for (;;) {
            LineFacts facts;
            char* const lineBreak = findLineBreak(next, end, facts);
            inQuotes ^= facts.oddQuotes;
            seen.nul = seen.nul || facts.nul;
            seen.nonAscii = seen.nonAscii || facts.nonAscii;
            if (out != nullptr) {
                std::memmove(out, next, size_t(lineBreak - next));
                out += lineBreak - next;
            }
            if (lineBreak == end) {
                append(from, out != nullptr ? out : end, line, seen, inQuotes);
                return end;
            }
            ++m_line;
            next = lineBreak + 1;
            const bool crlf = *lineBreak == '\r' && next < end && *next == '\n';
            if (crlf)
                ++next;
            if (!inQuotes) {
                append(from, out != nullptr ? out : lineBreak, line, seen, false);
                return next;
            }
            // A quoted line break belongs to the value, as one "\n".
            if (out == nullptr && crlf)
                out = lineBreak;
            if (out != nullptr)
                *out++ = '\n';
            else
                *lineBreak = '\n';
        }
    }

    void append(char* from, char* to, qint64 line, const LineFacts& facts, bool openQuote)
    {
        QByteArrayView bytes(from, to - from);
        const bool windows1252 = facts.nonAscii && !isUtf8(bytes);
        bytes = withoutTrailingSpace(bytes, windows1252);
        quint8 merkmale = 0;
        if (windows1252)
            merkmale |= Zeilenspeicher::Windows1252;
        if (facts.nul)
            merkmale |= Zeilenspeicher::MitNull;
        if (openQuote)
            merkmale |= Zeilenspeicher::AnfuehrungOffen;
        const qint64 anfang = from - m_base;
        m_store.anhaengenAus(anfang, anfang + bytes.size(), line, merkmale);
    }

    Zeilenspeicher m_store;
    char* m_base = nullptr;
    qint64 m_line = 1;
};

} // namespace

Zeilenspeicher splitRecords(QByteArray bytes, qsizetype start)
{
    // The store keeps the bytes; the splitter works in them where the store holds them.
    const qsizetype size = bytes.size();
    char* const base = bytes.data(); // detaches here, before the store takes it over
    Splitter splitter(std::move(bytes));
    return splitter.split(base, start, size);
}

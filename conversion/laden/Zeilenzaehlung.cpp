#include "Zeilenzaehlung.h"

#include <bit>

#include "ByteBlocks.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

} // namespace

inline void Zeilenzaehlung::lineUpTo(const char* from, const char* to)
{
    m_bytesInLine = m_bytesInLine || to != from;
    for (const char* c = from; !m_text && c < to; ++c)
        m_text = !isBlank(*c);
}

inline void Zeilenzaehlung::endLine()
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

void Zeilenzaehlung::feed(QByteArrayView bytes)
{
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    if (m_afterCarriageReturn && next < end) {
        m_afterCarriageReturn = false;
        if (*next == '\n')
            ++next;
    }
    // Only the line breaks are looked for, 64 bytes at a time; whether a line has text is
    // nearly always told by its first byte.
    for (const char* block = next; block < end; block += byteBlockSize) {
        quint64 controls = end - block < byteBlockSize
                               ? controlsOfBlock(LastBlock(block, end).bytes())
                               : controlsOfBlock(block);
        for (; controls != 0; controls &= controls - 1) {
            const char* const at = block + std::countr_zero(controls);
            if ((*at != '\r' && *at != '\n') || at < next)
                continue;
            lineUpTo(next, at);
            endLine();
            next = at + 1;
            if (*at == '\r' && next == end)
                m_afterCarriageReturn = true;
            else if (*at == '\r' && *next == '\n')
                ++next;
        }
    }
    lineUpTo(next, end);
}

void Zeilenzaehlung::finish()
{
    // A line break at the very end starts no line; an empty file is one empty line.
    if (m_bytesInLine || !m_anyLine)
        endLine();
}

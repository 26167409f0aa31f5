#include "RecordSplitter.h"

#include "QuoteParity.h"

#include <cstring>

namespace {

qsizetype withoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return end;
}

// Finds line breaks ("\r" or "\n") in one piece. The next "\n" is remembered, so that a file
// whose lines end in a lone "\r" is not searched to its end for a "\n" on every line.
class LineBreaks
{
public:
    LineBreaks(const char* end) : m_end(end), m_nextNewline(nullptr) {}

    // The first line break at or after `from`, or the end of the piece.
    const char* next(const char* from)
    {
        if (m_nextNewline < from) {
            const void* found = std::memchr(from, '\n', size_t(m_end - from));
            m_nextNewline = found ? static_cast<const char*>(found) : m_end;
        }
        const void* carriageReturn = std::memchr(from, '\r', size_t(m_nextNewline - from));
        return carriageReturn ? static_cast<const char*>(carriageReturn) : m_nextNewline;
    }

private:
    const char* m_end;
    const char* m_nextNewline;
};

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
    LineBreaks lineBreaks(end);
    while (next < end) {
        const char* lineBreak = lineBreaks.next(next);
        m_inQuotes ^= oddQuotes(next, lineBreak);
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
    m_store.anhaengen(std::move(record), m_recordLine);
    m_recordLine = m_line;
}

void RecordSplitter::finish()
{
    // A line break after the last line ends the file rather than starting an empty record;
    // only a file without any content keeps its single empty record.
    if (m_record.isEmpty() && !m_store.istLeer())
        return;
    endRecord({});
}

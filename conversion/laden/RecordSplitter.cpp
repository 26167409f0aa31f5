#include "RecordSplitter.h"

#include "ByteBlocks.h"
#include "Satztext.h"
#include "Utf8.h"

#include <bit>
#include <cstring>

#include "Simd.h"

namespace {

// One pass over the bytes, a block of 64 at a time, finds the records and all that the store
// notes of them. The masks of a block are taken before any of its bytes are rewritten (a
// quoted line break becomes one "\n"), and rewriting only ever touches bytes before the line
// break at hand, so the masks of the bytes still to come stay true.
class Splitter
{
public:
    explicit Splitter(QByteArray bytes) : m_store(std::move(bytes)) {}

    Zeilenspeicher split(char* base, qsizetype start, qsizetype size)
    {
        m_base = base;
        m_end = base + size;
        m_from = m_next = base + start;
        m_utf8Next = m_from;
        for (char* block = m_from; block < m_end; block += byteBlockSize) {
            __builtin_prefetch(block + prefetchDistance);
            const ByteMasks masks = m_end - block < byteBlockSize
                                        ? masksOfBlock(LastBlock(block, m_end).bytes())
                                        : masksOfBlock(block);
            if (masks.special == 0)
                m_quotes ^= masks.quotes;
            else
                look(block, masks);
        }
        // A line break after the last line starts no record; no bytes at all are one record.
        if (m_from < m_end || m_store.istLeer())
            endRecord(m_end, m_inQuotes ^ oddBitCount(m_quotes));
        return std::move(m_store);
    }

private:
    // Goes through the special bytes of a block, in their order.
    void look(char* block, ByteMasks masks)
    {
        m_quoteBits = masks.quotes;
        m_nulBits = 0;
        m_badBits = 0;
        quint64 special = masks.special;
        while (special != 0) {
            const int k = std::countr_zero(special);
            special &= special - 1;
            char* const at = block + k;
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x80) {
                // The bytes of a character that goes on beyond this one are no characters
                // of their own; the next block learns so from m_utf8Next.
                if (at < m_utf8Next)
                    continue;
                const int length = characterLength(at);
                if (length == 0)
                    m_badBits |= quint64(1) << k;
                m_utf8Next = at + std::max(length, 1);
                special &= ~(bitsBefore(std::max(length, 1)) << k);
            } else if (byte == '\0') {
                m_nulBits |= quint64(1) << k;
            } else if ((byte == '\r' || byte == '\n') && at >= m_next) {
                lineBreak(at, k);
            }
        }
        m_quotes ^= m_quoteBits;
        m_nulsSeen |= m_nulBits;
        m_badSeen |= m_badBits;
    }

    // The length of the valid UTF-8 character at `at`, or 0. Most of them in an export are
    // of two bytes (the umlauts, ß, é), which are told first.
    int characterLength(const char* at) const
    {
        const auto* const in = reinterpret_cast<const unsigned char*>(at);
        if (in[0] >= 0xC2 && in[0] <= 0xDF && m_end - at >= 2 && (in[1] & 0xC0u) == 0x80u)
            return 2;
        return utf8SequenceLength(in, reinterpret_cast<const unsigned char*>(m_end));
    }

    // Handles the line break at `at`, byte `k` of its block.
    void lineBreak(char* at, int k)
    {
        const quint64 before = bitsBefore(k);
        m_inQuotes ^= oddBitCount(m_quotes ^ (m_quoteBits & before));
        m_quotes = 0;
        m_quoteBits &= ~before;
        m_nulsSeen |= m_nulBits & before;
        m_nulBits &= ~before;
        m_badSeen |= m_badBits & before;
        m_badBits &= ~before;

        ++m_line;
        char* after = at + 1;
        const bool crlf = *at == '\r' && after < m_end && *after == '\n';
        if (crlf)
            ++after;
        if (!m_inQuotes) {
            endRecord(at, false);
            m_from = m_next = after;
            m_recordLine = m_line;
            return;
        }
        // A quoted line break belongs to the value, as one "\n".
        moveLine(at);
        if (m_out == nullptr && crlf)
            m_out = at;
        if (m_out != nullptr)
            *m_out++ = '\n';
        else
            *at = '\n';
        m_next = after;
    }

    // Once a quoted "\r\n" became "\n", the bytes of the record go on further in front: moves
    // the line that ends at `at` there.
    void moveLine(const char* at)
    {
        if (m_out == nullptr)
            return;
        std::memmove(m_out, m_next, size_t(at - m_next));
        m_out += at - m_next;
    }

    void endRecord(char* at, bool openQuote)
    {
        moveLine(at);
        QByteArrayView bytes(m_from, (m_out != nullptr ? m_out : at) - m_from);
        // Nearly every record ends in a quote or another visible ASCII character.
        if (!bytes.isEmpty() && !(bytes.back() > ' ' && bytes.back() < 0x7F))
            bytes = withoutTrailingSpace(bytes, m_badSeen != 0);
        quint8 merkmale = 0;
        if (m_badSeen != 0)
            merkmale |= Zeilenspeicher::Windows1252;
        if (m_nulsSeen != 0)
            merkmale |= Zeilenspeicher::MitNull;
        if (openQuote)
            merkmale |= Zeilenspeicher::AnfuehrungOffen;
        const qint64 anfang = m_from - m_base;
        m_store.anhaengenAus(anfang, anfang + bytes.size(), m_recordLine, merkmale);
        m_out = nullptr;
        m_nulsSeen = 0;
        m_badSeen = 0;
    }

    Zeilenspeicher m_store;
    char* m_base = nullptr;
    char* m_end = nullptr;

    // The record at hand: where it begins, where its line at hand begins, and where its bytes
    // go on once a quoted "\r\n" shortened them (or nullptr).
    char* m_from = nullptr;
    char* m_next = nullptr;
    char* m_out = nullptr;
    qint64 m_recordLine = 1;
    qint64 m_line = 1;
    bool m_inQuotes = false; // at the beginning of its line at hand
    // Bits of its NULs and of its bytes that are no valid UTF-8, gathered from the blocks
    // passed: it has some where they are not 0.
    quint64 m_nulsSeen = 0;
    quint64 m_badSeen = 0;
    quint64 m_quotes = 0; // the quote bits of its line in the blocks passed, folded together

    // The block at hand: its bits not yet given to a record.
    quint64 m_quoteBits = 0;
    quint64 m_nulBits = 0;
    quint64 m_badBits = 0;

    // Where the next character that is not ASCII can begin: the bytes of one that began in
    // the block before are no characters of their own.
    const char* m_utf8Next = nullptr;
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

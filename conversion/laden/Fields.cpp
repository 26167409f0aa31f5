#include "Fields.h"

#include "ByteBlocks.h"
#include "QuoteParity.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "Simd.h"

namespace {

bool containsQuote(QByteArrayView text)
{
    // Fields are short, so this stays inline rather than calling a general search.
    const char* next = text.data();
    const char* const end = next + text.size();
#ifdef UMBUCHAR_SSE2
    if (end - next >= 16) {
        const __m128i quote = _mm_set1_epi8('"');
        const auto hasQuote = [&quote](const char* sixteen) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)) != 0;
        };
        for (; end - next > 16; next += 16)
            if (hasQuote(next))
                return true;
        // The last sixteen, overlapping what was looked at already, instead of a loop.
        return hasQuote(end - 16);
    }
#endif
    for (; next < end; ++next)
        if (*next == '"')
            return true;
    return false;
}

// Writes the value of a field with inner quotes over `value`, in its memory where that is
// large enough.
void unquote(QByteArrayView rawField, QByteArray& value)
{
    value.resize(rawField.size());
    char* const begin = value.data();
    char* out = begin;
    const char* in = rawField.data();
    const char* const end = in + rawField.size();
    bool inQuotes = false;
    while (in < end) {
        const char c = *in++;
        if (c != '"') {
            *out++ = c;
        } else if (inQuotes && in < end && *in == '"') {
            *out++ = c;
            ++in;
        } else {
            inQuotes = !inQuotes;
        }
    }
    value.truncate(out - begin);
}

// The record is looked at in blocks of 64 bytes. For each block two bit masks tell where the
// quotes and the separators stand; a running parity of the quotes then tells which separators
// lie outside quotes, all without a branch per byte. Quotes and separators are ASCII, which
// no byte of another UTF-8 character is, so the bytes can be cut as they are.

// Bit k of the result is set when bits 0 to k hold an odd number of set bits.
quint64 runningParity(quint64 bits)
{
    for (unsigned shift = 1; shift < 64; shift *= 2)
        bits ^= bits << shift;
    return bits;
}

// The separators outside quotes among the 64 bytes from `bytes`, of those that `inRecord`
// keeps. `inQuotes` (all bits set while a quote is open) is that of the block's start, and
// becomes that of the next block's.
quint64 fieldEndsOfBlock(const char* bytes, char separator, quint64 inRecord, quint64& inQuotes)
{
    // A separator is quoted when an odd number of quotes stands before it; a separator is no
    // quote, so the parity up to and including its own place is the same.
    const quint64 quoted = runningParity(quotesOfBlock(bytes) & inRecord) ^ inQuotes;
    inQuotes = 0 - (quoted >> (byteBlockSize - 1));
    return matchesOfBlock(bytes, separator) & inRecord & ~quoted;
}

// Calls `ends` with the field ends of each block of the record in turn (bit k: a separator
// outside quotes at byte k of the block) and the block's place, until it returns true; gives
// whether it did. The last piece of a record is looked at where it stands when the bytes
// after it may be read (up to `readableEnd`), and what they hold is left aside; else in a
// copy filled up with letters. (Reading a copy right after writing it stalls the processor:
// its loads cannot take their bytes from the writes in flight.)
template <typename BlockEnds>
bool forEachBlock(QByteArrayView record, char separator, const char* readableEnd,
                  BlockEnds&& ends)
{
    const char* const text = record.data();
    const qsizetype size = record.size();
    quint64 inQuotes = 0;
    for (qsizetype block = 0; block < size; block += byteBlockSize) {
        const char* const bytes = text + block;
        // The records are cut in the order they lie in memory, and mostly from memory rather
        // than the cache: the bytes a few records on are asked for now.
        __builtin_prefetch(bytes + prefetchDistance);
        quint64 blockEnds = 0;
        if (size - block >= byteBlockSize) {
            blockEnds = fieldEndsOfBlock(bytes, separator, ~quint64(0), inQuotes);
        } else if (readableEnd != nullptr && readableEnd - bytes >= byteBlockSize) {
            blockEnds = fieldEndsOfBlock(bytes, separator, bitsBefore(int(size - block)), inQuotes);
        } else {
            const LastBlock last(bytes, text + size);
            blockEnds = fieldEndsOfBlock(last.bytes(), separator, ~quint64(0), inQuotes);
        }
        if (ends(blockEnds, block))
            return true;
    }
    return false;
}

// Calls `fieldEnds` with the place of every separator outside quotes, in order, and at last
// with the end of the record, until it returns true.
template <typename FieldEnds>
void forEachFieldEnd(QByteArrayView record, char separator, FieldEnds&& fieldEnds)
{
    const bool stopped = forEachBlock(record, separator, nullptr, [&](quint64 ends, qsizetype block) {
        for (; ends != 0; ends &= ends - 1) {
            if (fieldEnds(block + std::countr_zero(ends)))
                return true;
        }
        return false;
    });
    if (!stopped)
        fieldEnds(record.size());
}

} // namespace

std::optional<QByteArrayView> plainValue(QByteArrayView rawField)
{
    const qsizetype size = rawField.size();
    if (size >= 2 && rawField.front() == '"' && rawField.back() == '"') {
        const QByteArrayView inner = rawField.sliced(1, size - 2);
        if (!containsQuote(inner))
            return inner;
    } else if (!containsQuote(rawField)) {
        return rawField;
    }
    return std::nullopt;
}

void cutFields(QByteArrayView record, qsizetype limit, RawFields& fields, char separator)
{
    fields.clear();
    if (limit <= 0)
        return;
    qsizetype start = 0;
    forEachFieldEnd(
        record, separator,
        [&](qsizetype end) {
            fields.append(record.sliced(start, end - start));
            start = end + 1;
            return fields.size() == limit;
        });
}

void forEachField(QByteArrayView record, char separator,
                  const std::function<void(QByteArrayView)>& field)
{
    qsizetype start = 0;
    forEachFieldEnd(
        record, separator,
        [&](qsizetype end) {
            field(record.sliced(start, end - start));
            start = end + 1;
            return false;
        });
}

void cutColumns(QByteArrayView record, std::span<const qsizetype> columns, RawFields& fields,
                char separator, const char* readableEnd)
{
    fields.resize(qsizetype(columns.size()));
    if (columns.empty())
        return;
    // A record of no bytes may have no memory; its one field is still there, and empty.
    const char* const text = record.data() != nullptr ? record.data() : "";
    const qsizetype size = record.size();
    // Where the fields up to the last one wanted end: the places of the separators outside
    // quotes, noted a block at a time without a look at what they separate. The last field
    // of the record ends at its end instead.
    const qsizetype needed = columns.back();
    QVarLengthArray<qsizetype, 128> endList(needed + byteBlockSize);
    qsizetype* const ends = endList.data();
    qsizetype found = 0;
    forEachBlock(QByteArrayView(text, size), separator, readableEnd,
                 [&](quint64 blockEnds, qsizetype block) {
                     for (; blockEnds != 0; blockEnds &= blockEnds - 1)
                         ends[found++] = block + std::countr_zero(blockEnds);
                     return found >= needed;
                 });
    for (qsizetype k = 0; k < qsizetype(columns.size()); ++k) {
        const qsizetype field = columns[size_t(k)] - 1; // counted from 0 here
        if (field > found) {
            fields[k] = QByteArrayView(); // the record does not reach it
            continue;
        }
        const qsizetype start = field == 0 ? 0 : ends[field - 1] + 1;
        const qsizetype end = field < found ? ends[field] : size;
        // Never null, even where the record has no bytes: only a field the record does not
        // reach is null.
        fields[k] = QByteArrayView(text + start, end - start);
    }
}

QByteArray fieldText(QByteArrayView rawField)
{
    if (const auto plain = plainValue(rawField))
        return plain->toByteArray();
    QByteArray value;
    unquote(rawField, value);
    return value;
}

QByteArrayView fieldValue(QByteArrayView rawField, QByteArray& scratch)
{
    if (const auto plain = plainValue(rawField))
        return *plain;
    unquote(rawField, scratch);
    return scratch;
}

bool quotesClosed(QByteArrayView record)
{
    return !oddQuotes(record);
}

char separatorOf(QByteArrayView header)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    qsizetype tabs = 0;
    bool inQuotes = false;
    for (const char c : header) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == ',')
            ++commas;
        else if (!inQuotes && c == ';')
            ++semicolons;
        else if (!inQuotes && c == '\t')
            ++tabs;
    }
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return semicolons > commas ? ';' : ',';
}

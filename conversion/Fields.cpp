#include "Fields.h"

#include "QuoteParity.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The record is looked at in blocks of 32 bytes. For each block two bit masks tell where the
// quotes and the separators stand; a running parity of the quotes then tells which separators
// lie outside quotes, all without a branch per byte. Quotes and separators are ASCII, which
// no byte of another UTF-8 character is, so the bytes can be cut as they are.
constexpr qsizetype blockSize = 32;

struct BlockMasks
{
    quint32 quotes = 0;     // bit k: byte k of the block is a double quote
    quint32 separators = 0; // bit k: byte k is the separator
};

BlockMasks masksOf(const char* block, char separator)
{
    BlockMasks masks;
#ifdef UMBUCHAR_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(separator);
    const auto* bytes = reinterpret_cast<const __m128i*>(block);
    const __m128i low = _mm_loadu_si128(bytes);
    const __m128i high = _mm_loadu_si128(bytes + 1);
    const auto maskOf = [](__m128i sixteen, __m128i wanted) {
        return quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)));
    };
    masks.quotes = maskOf(low, quote) | maskOf(high, quote) << 16;
    masks.separators = maskOf(low, comma) | maskOf(high, comma) << 16;
#else
    for (qsizetype k = 0; k < blockSize; ++k) {
        masks.quotes |= quint32(block[k] == '"') << k;
        masks.separators |= quint32(block[k] == separator) << k;
    }
#endif
    return masks;
}

// Cutting a record into columns takes 64 bytes at a time, two blocks in one.
constexpr qsizetype wideBlockSize = 64;

struct WideMasks
{
    quint64 quotes = 0;
    quint64 separators = 0;
};

WideMasks wideMasksOf(const char* bytes, char separator)
{
    const BlockMasks low = masksOf(bytes, separator);
    const BlockMasks high = masksOf(bytes + blockSize, separator);
    return {low.quotes | quint64(high.quotes) << 32,
            low.separators | quint64(high.separators) << 32};
}

// Bit k of the result is set when bits 0 to k hold an odd number of set bits.
template <typename Bits> Bits runningParity(Bits bits)
{
    for (unsigned shift = 1; shift < 8 * sizeof(Bits); shift *= 2)
        bits ^= bits << shift;
    return bits;
}

// Calls `fieldEnds` with the place of every separator outside quotes, in order, and at last
// with the end of the record, until it returns true.
template <typename FieldEnds>
void forEachFieldEnd(QByteArrayView record, char separator, FieldEnds&& fieldEnds)
{
    const char* const text = record.data();
    const qsizetype size = record.size();
    bool inQuotes = false; // at the start of the block at hand
    qsizetype block = 0;
    for (; block + blockSize <= size; block += blockSize) {
        const BlockMasks masks = masksOf(text + block, separator);
        // A separator is quoted when an odd number of quotes stands before it; a separator
        // is no quote, so the parity up to and including its own place is the same.
        const quint32 quoted = runningParity(masks.quotes) ^ (inQuotes ? ~0u : 0u);
        inQuotes = (quoted >> (blockSize - 1)) & 1;
        quint32 ends = masks.separators & ~quoted;
        if (ends == 0)
            continue;
        for (; ends != 0; ends &= ends - 1) {
            if (fieldEnds(block + std::countr_zero(ends)))
                return;
        }
    }
    for (qsizetype i = block; i < size; ++i) {
        const char c = text[i];
        inQuotes ^= c == '"';
        if (c == separator && !inQuotes && fieldEnds(i))
            return;
    }
    fieldEnds(size);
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
    QVarLengthArray<qsizetype, 128> endList(needed + wideBlockSize);
    qsizetype* const ends = endList.data();
    qsizetype found = 0;
    quint64 inQuotes = 0; // all bits set while a quote is open at the start of a block
    char tail[wideBlockSize];
    for (qsizetype block = 0; block < size && found < needed; block += wideBlockSize) {
        const char* bytes = text + block;
        // The last piece of a record is looked at where it stands when the bytes after it may
        // be read, and what they hold is left aside; else in a copy, filled up with bytes
        // that are neither quotes nor separators. (Reading the copy right after writing it
        // stalls the processor: its loads cannot take their bytes from the writes in flight.)
        quint64 inRecord = ~quint64(0);
        if (size - block < wideBlockSize) {
            if (readableEnd != nullptr && readableEnd - bytes >= wideBlockSize) {
                inRecord = (quint64(1) << (size - block)) - 1;
            } else {
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, bytes, size_t(size - block));
                bytes = tail;
            }
        }
        // The records are cut in the order they lie in memory, and mostly from memory rather
        // than the cache: the bytes a few records on are asked for now.
        __builtin_prefetch(text + block + prefetchDistance);
        const WideMasks masks = wideMasksOf(bytes, separator);
        const quint64 quoted = runningParity(masks.quotes & inRecord) ^ inQuotes;
        inQuotes = 0 - (quoted >> (wideBlockSize - 1));
        for (quint64 separators = masks.separators & inRecord & ~quoted; separators != 0;
             separators &= separators - 1)
            ends[found++] = block + std::countr_zero(separators);
    }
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
    bool inQuotes = false;
    for (const char c : header) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == ',')
            ++commas;
        else if (!inQuotes && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

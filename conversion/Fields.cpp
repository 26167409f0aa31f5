#include "Fields.h"

#include "QuoteParity.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "Simd.h"

namespace {

bool containsQuote(QStringView text)
{
    // Fields are short, so this stays inline rather than calling a general search.
    const char16_t* next = text.utf16();
    const char16_t* const end = next + text.size();
#ifdef UMBUCHAR_SSE2
    if (end - next >= 8) {
        const __m128i quote = _mm_set1_epi16(u'"');
        const auto hasQuote = [&quote](const char16_t* eight) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(eight));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(units, quote)) != 0;
        };
        for (; end - next > 8; next += 8)
            if (hasQuote(next))
                return true;
        // The last eight, overlapping what was looked at already, instead of a loop.
        return hasQuote(end - 8);
    }
#endif
    for (; next < end; ++next)
        if (*next == u'"')
            return true;
    return false;
}

// The value of a field that needs no rewriting: one without quotes, or one whose only quotes
// enclose it. Nearly every field of an export is one of these.
std::optional<QStringView> plainValue(QStringView rawField)
{
    const qsizetype size = rawField.size();
    if (size >= 2 && rawField.front() == u'"' && rawField.back() == u'"') {
        const QStringView inner = rawField.sliced(1, size - 2);
        if (!containsQuote(inner))
            return inner;
    } else if (!containsQuote(rawField)) {
        return rawField;
    }
    return std::nullopt;
}

// Writes the value of a field with inner quotes over `value`, in its memory where that is
// large enough.
void unquote(QStringView rawField, QString& value)
{
    value.resize(rawField.size());
    char16_t* const begin = reinterpret_cast<char16_t*>(value.data());
    char16_t* out = begin;
    const char16_t* in = rawField.utf16();
    const char16_t* const end = in + rawField.size();
    bool inQuotes = false;
    while (in < end) {
        const char16_t c = *in++;
        if (c != u'"') {
            *out++ = c;
        } else if (inQuotes && in < end && *in == u'"') {
            *out++ = c;
            ++in;
        } else {
            inQuotes = !inQuotes;
        }
    }
    value.truncate(out - begin);
}

// The record is looked at in blocks of 32 UTF-16 units. For each block two bit masks tell
// where the quotes and the separators stand; a running parity of the quotes then tells which
// separators lie outside quotes, all without a branch per character.
constexpr qsizetype blockSize = 32;

struct BlockMasks
{
    quint32 quotes = 0;     // bit k: unit k of the block is a double quote
    quint32 separators = 0; // bit k: unit k is the separator
};

#ifdef UMBUCHAR_SSE2
// Bit k for unit k of the sixteen in `low` and `high`, set where the unit equals `wanted`.
quint32 maskOf(__m128i low, __m128i high, __m128i wanted)
{
    return quint32(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(low, wanted), _mm_cmpeq_epi16(high, wanted))));
}
#endif

BlockMasks masksOf(const char16_t* block, char16_t separator)
{
    BlockMasks masks;
#ifdef UMBUCHAR_SSE2
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i comma = _mm_set1_epi16(qint16(separator));
    const auto* units = reinterpret_cast<const __m128i*>(block);
    const __m128i a = _mm_loadu_si128(units);
    const __m128i b = _mm_loadu_si128(units + 1);
    const __m128i c = _mm_loadu_si128(units + 2);
    const __m128i d = _mm_loadu_si128(units + 3);
    masks.quotes = maskOf(a, b, quote) | maskOf(c, d, quote) << 16;
    masks.separators = maskOf(a, b, comma) | maskOf(c, d, comma) << 16;
#else
    for (qsizetype k = 0; k < blockSize; ++k) {
        masks.quotes |= quint32(block[k] == u'"') << k;
        masks.separators |= quint32(block[k] == separator) << k;
    }
#endif
    return masks;
}

// The number of set bits. std::popcount becomes a call into the runtime library where the
// processor's own instruction may not be assumed; this takes a dozen plain operations.
int bitCount(quint32 bits)
{
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
    return int((bits * 0x01010101u) >> 24);
}

// Bit k of the result is set when bits 0 to k hold an odd number of set bits.
quint32 runningParity(quint32 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    return bits;
}

// Calls `fieldEnds` with the place of every separator outside quotes, in order, and at last
// with the end of the record, until it returns true. Where a block of the record holds
// `count` such separators, `passOver(count)` may take them all at once instead, by returning
// true: a reader that wants only some columns need not stop at every field between them.
template <typename FieldEnds, typename PassOver>
void forEachFieldEnd(QStringView record, char16_t separator, FieldEnds&& fieldEnds,
                     PassOver&& passOver)
{
    const char16_t* const text = record.utf16();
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
        if (ends == 0 || passOver(bitCount(ends)))
            continue;
        for (; ends != 0; ends &= ends - 1) {
            if (fieldEnds(block + std::countr_zero(ends)))
                return;
        }
    }
    for (qsizetype i = block; i < size; ++i) {
        const char16_t c = text[i];
        inQuotes ^= c == u'"';
        if (c == separator && !inQuotes && fieldEnds(i))
            return;
    }
    fieldEnds(size);
}

} // namespace

void cutFields(QStringView record, qsizetype limit, RawFields& fields, char16_t separator)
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
        },
        [](int) { return false; });
}

void cutColumns(QStringView record, std::span<const qsizetype> columns, RawFields& fields,
                char16_t separator)
{
    fields.resize(qsizetype(columns.size()));
    std::fill(fields.begin(), fields.end(), QStringView());
    if (columns.empty())
        return;
    const char16_t* const text = record.utf16();
    const qsizetype* wanted = columns.data();
    const qsizetype* const lastWanted = wanted + columns.size() - 1;
    QStringView* kept = fields.data();
    qsizetype field = 1; // the number of the field that begins at `start`
    qsizetype start = 0;
    forEachFieldEnd(
        record, separator,
        [&](qsizetype end) {
            if (field++ == *wanted) {
                *kept++ = QStringView(text + start, end - start);
                if (wanted++ == lastWanted)
                    return true;
            }
            start = end + 1;
            return false;
        },
        // The separators of a block end fields `field` onwards; none of them is needed when
        // they all end before the field in front of the one wanted next, whose end is where
        // the wanted one starts.
        [&](int count) {
            if (field + count >= *wanted)
                return false;
            field += count;
            return true;
        });
}

QString fieldText(QStringView rawField)
{
    if (const auto plain = plainValue(rawField))
        return plain->toString();
    QString value;
    unquote(rawField, value);
    return value;
}

QStringView fieldValue(QStringView rawField, QString& scratch)
{
    if (const auto plain = plainValue(rawField))
        return *plain;
    unquote(rawField, scratch);
    return scratch;
}

bool quotesClosed(QStringView record)
{
    return !oddQuotes(record.utf16(), record.utf16() + record.size());
}

char16_t separatorOf(QStringView header)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool inQuotes = false;
    for (const QChar c : header) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == u',')
            ++commas;
        else if (!inQuotes && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? u';' : u',';
}

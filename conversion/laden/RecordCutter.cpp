#include "RecordCutter.h"

#include "TextReuse.h"
#include "Utf8.h"
#include "Windows1252.h"

#include <algorithm>

#include "Simd.h"

namespace {

constexpr qsizetype Spaltenindex::*const spaltenfelder[spaltenzahl] = {
    &Spaltenindex::datum,
    &Spaltenindex::name,
    &Spaltenindex::art,
    &Spaltenindex::brutto,
    &Spaltenindex::verwendungszweck,
    &Spaltenindex::uhrzeit,
    &Spaltenindex::waehrung,
    &Spaltenindex::gebuehr,
    &Spaltenindex::netto,
    &Spaltenindex::guthaben,
    &Spaltenindex::transaktionscode,
    &Spaltenindex::zugehoerigerCode,
    &Spaltenindex::auswirkung,
    &Spaltenindex::status,
    &Spaltenindex::zeitzone,
    &Spaltenindex::felder,
};

// A short field's value, looked at 32 bytes at once: most dates, times, amounts, types and
// codes are short. `bytes` is the field, within the quotes that enclose it, if any.
struct ShortValue
{
    QByteArrayView bytes;
    bool ascii = false;
};

// The value of a field of at most 32 bytes whose quotes, if any, only enclose it. Nothing for
// a longer field, one with quotes inside, one the record does not reach, or one whose 33
// bytes from its start may not be read (the bytes up to `end` may).
std::optional<ShortValue> shortValue(QByteArrayView raw, const char* end)
{
#ifdef UMBUCHAR_SSE2
    constexpr qsizetype longest = 32;
    const qsizetype size = raw.size();
    if (raw.isNull() || size > longest || end == nullptr || end - raw.data() < longest + 1)
        return std::nullopt;
    const auto* in = reinterpret_cast<const __m128i*>(raw.data());
    const __m128i low = _mm_loadu_si128(in);
    const __m128i high = _mm_loadu_si128(in + 1);
    const quint64 inField = (quint64(1) << size) - 1;
    const auto maskOf = [](__m128i low, __m128i high) {
        return quint64(quint32(_mm_movemask_epi8(low)) | quint32(_mm_movemask_epi8(high)) << 16);
    };
    const __m128i quote = _mm_set1_epi8('"');
    const quint64 quotes =
        maskOf(_mm_cmpeq_epi8(low, quote), _mm_cmpeq_epi8(high, quote)) & inField;
    ShortValue value{raw, (maskOf(low, high) & inField) == 0};
    if (quotes != 0) {
        if (size < 2 || quotes != (1u | quint64(1) << (size - 1)))
            return std::nullopt;
        value.bytes = raw.sliced(1, size - 2);
    }
    return value;
#else
    Q_UNUSED(raw);
    Q_UNUSED(end);
    return std::nullopt;
#endif
}

// The value of a field of ASCII characters whose quotes, if any, enclose it: the bytes within
// them. The bytes up to `end` may be read. A null view for any other field; the value of a
// field is never null, an empty one included.
QByteArrayView plainAsciiValue(QByteArrayView raw, const char* end)
{
    if (const std::optional<ShortValue> value = shortValue(raw, end))
        return value->ascii ? value->bytes : QByteArrayView();
    const std::optional<QByteArrayView> plain = plainValue(raw);
    if (!plain)
        return {};
    unsigned char any = 0;
    for (const char byte : *plain)
        any |= static_cast<unsigned char>(byte);
    return any < 0x80 ? *plain : QByteArrayView();
}

// Writes the text of a value's bytes to `out`, which has room for one unit per byte; gives
// the number of units.
qsizetype decodeValue(QByteArrayView bytes, bool windows1252, char16_t* out)
{
    if (windows1252) {
        fromWindows1252(bytes, out);
        return bytes.size();
    }
    const qsizetype units = decodeUtf8(bytes, out);
    if (units >= 0)
        return units;
    // The store keeps as UTF-8 only what is valid UTF-8; should anything else come here, its
    // bytes are read the other way rather than lost.
    fromWindows1252(bytes, out);
    return bytes.size();
}

// The bytes of a field's value: as shortValue found them, or else as fieldValue gives them.
QByteArrayView bytesOf(QByteArrayView raw, const std::optional<ShortValue>& shortOne,
                       QByteArray& scratch)
{
    return shortOne ? shortOne->bytes : fieldValue(raw, scratch);
}

// The text of a short ASCII value, as shortValue found it: widened 32 bytes at once, which
// may be read since the 33 from the field's start may.
void widenShortAscii(QByteArrayView ascii, FieldText& text)
{
    text.resize(ascii.size());
#ifdef UMBUCHAR_SSE2
    // Thirty-two units are written whatever the length: the array holds 64 of its own.
    const auto* in = reinterpret_cast<const __m128i*>(ascii.data());
    auto* out = reinterpret_cast<__m128i*>(text.data());
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(in);
    const __m128i second = _mm_loadu_si128(in + 1);
    _mm_storeu_si128(out, _mm_unpacklo_epi8(first, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(first, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(second, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(second, zero));
#else
    std::copy(ascii.begin(), ascii.end(), text.begin());
#endif
}

} // namespace

qsizetype numberOf(const Spaltenindex& spalten, Spalte spalte)
{
    return spalten.*spaltenfelder[qsizetype(spalte)];
}

Pass::Pass(const Spaltenindex& spalten, std::initializer_list<Spalte> read)
{
    for (const Spalte spalte : read)
        if (const qsizetype number = numberOf(spalten, spalte); number > 0)
            m_columns.append(number);
    std::sort(m_columns.begin(), m_columns.end());
    m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());
    m_slots.fill(-1);
    for (const Spalte spalte : read)
        m_slots[qsizetype(spalte)] = m_columns.indexOf(numberOf(spalten, spalte));
}

// A record as its fields lie: the store trims the white space at a record's end, and in a file
// separated by tabs that takes the tabs before empty last fields with it. They still lie
// behind the record's bytes, up to the line break that ends it.
QByteArrayView RecordCutter::felderVon(const Satz& satz) const
{
    if (m_separator != '\t' || satz.lesbarBis == nullptr)
        return satz.bytes;
    const char* const ende = satz.bytes.data() + satz.bytes.size();
    const char* tab = ende;
    const char* p = ende;
    for (; p < satz.lesbarBis && (*p == '\t' || *p == ' '); ++p)
        if (*p == '\t')
            tab = p + 1;
    if (p < satz.lesbarBis && *p != '\n' && *p != '\r')
        return satz.bytes;
    return QByteArrayView(satz.bytes.data(), tab - satz.bytes.data());
}

void RecordCutter::cut(qsizetype i, const Pass& pass)
{
    const Satz satz = m_store.satz(i);
    cutColumns(felderVon(satz), pass.columns(), m_fields, m_separator, satz.lesbarBis);
    m_windows1252 = satz.windows1252;
    m_readableEnd = satz.lesbarBis;
    m_pass = &pass;
    m_decoded.fill(false);
}

QStringView RecordCutter::value(Spalte spalte)
{
    const qsizetype slot = m_pass->slot(spalte);
    if (slot < 0)
        return {};
    FieldText& text = m_texts[slot];
    if (!m_decoded[slot]) {
        decodeField(m_fields[slot], text);
        m_decoded[slot] = true;
    }
    return QStringView(text.data(), text.size());
}

void RecordCutter::decodeField(QByteArrayView raw, FieldText& text)
{
    const std::optional<ShortValue> shortOne = shortValue(raw, m_readableEnd);
    if (shortOne && shortOne->ascii) {
        widenShortAscii(shortOne->bytes, text);
        return;
    }
    const QByteArrayView bytes = bytesOf(raw, shortOne, m_unquoted);
    // Never more UTF-16 units than bytes.
    text.resize(bytes.size());
    text.resize(decodeValue(bytes, m_windows1252, text.data()));
}

void RecordCutter::writeValue(Spalte spalte, QString& into)
{
    const qsizetype slot = m_pass->slot(spalte);
    if (slot < 0) {
        into.resize(0);
        return;
    }
    if (m_decoded[slot]) {
        overwrite(into, QStringView(m_texts[slot].data(), m_texts[slot].size()));
        return;
    }
    const QByteArrayView raw = m_fields[slot];
    const QByteArrayView bytes = bytesOf(raw, shortValue(raw, m_readableEnd), m_unquoted);
    // Never more UTF-16 units than bytes; a text held elsewhere too is copied first. Resizing
    // is a call, made only where the size changes.
    if (into.size() != bytes.size() || !into.isDetached())
        into.resize(bytes.size());
    const qsizetype units =
        decodeValue(bytes, m_windows1252, reinterpret_cast<char16_t*>(into.data()));
    if (units != bytes.size())
        into.resize(units);
}

QLatin1StringView RecordCutter::asciiValue(Spalte spalte) const
{
    const qsizetype slot = m_pass->slot(spalte);
    // As value() has it: a column not read, or beyond the record's end, is empty.
    if (slot < 0 || m_fields[slot].isNull())
        return QLatin1StringView("", qsizetype(0));
    const QByteArrayView plain = plainAsciiValue(m_fields[slot], m_readableEnd);
    return QLatin1StringView(plain.data(), plain.size());
}

bool RecordCutter::reaches(Spalte spalte) const
{
    // cutColumns leaves the view of a field the record does not have null; a field that is
    // there but empty is a view of no bytes inside the record.
    const qsizetype slot = m_pass->slot(spalte);
    return slot < 0 || !m_fields[slot].isNull();
}

qsizetype RecordCutter::fieldCount(qsizetype i, qsizetype limit) const
{
    RawFields fields;
    cutFields(felderVon(m_store.satz(i)), limit, fields, m_separator);
    return fields.size();
}

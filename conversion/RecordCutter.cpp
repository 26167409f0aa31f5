#include "RecordCutter.h"

#include "Utf8.h"
#include "Windows1252.h"

#include <algorithm>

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
    &Spaltenindex::felder,
};

// Writes the text of a value's bytes to `out`, which has room for one unit per byte; gives
// the number of units. Most values are a few ASCII characters: widened here, without a call.
qsizetype decodeValue(QByteArrayView bytes, bool windows1252, char16_t* out)
{
    if (windows1252) {
        fromWindows1252(bytes, out);
        return bytes.size();
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype k = 0;
    for (; k < size && in[k] < 0x80; ++k)
        out[k] = in[k];
    if (k == size)
        return size;
    const qsizetype rest = decodeUtf8(bytes.sliced(k), out + k);
    if (rest >= 0)
        return k + rest;
    // The store keeps as UTF-8 only what is valid UTF-8; should anything else come here, its
    // bytes are read the other way rather than lost.
    fromWindows1252(bytes, out);
    return size;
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

void RecordCutter::cut(qsizetype i, const Pass& pass)
{
    const Satz satz = m_store.satz(i);
    cutColumns(satz.bytes, pass.columns(), m_fields, m_separator);
    m_windows1252 = satz.windows1252;
    m_pass = &pass;
    m_decoded.fill(false);
}

QStringView RecordCutter::value(Spalte spalte)
{
    const qsizetype slot = m_pass->slot(spalte);
    if (slot < 0)
        return {};
    auto& text = m_texts[slot];
    if (!m_decoded[slot]) {
        const QByteArrayView bytes = fieldValue(m_fields[slot], m_unquoted);
        // Never more UTF-16 units than bytes.
        text.resize(bytes.size());
        text.resize(decodeValue(bytes, m_windows1252, text.data()));
        m_decoded[slot] = true;
    }
    return QStringView(text.data(), text.size());
}

std::optional<QStringView> RecordCutter::ifColumn(Spalte spalte)
{
    if (!hat(spalte))
        return std::nullopt;
    return value(spalte);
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
    cutFields(m_store.satz(i).bytes, limit, fields, m_separator);
    return fields.size();
}

#include "RecordCutter.h"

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
    cutColumns(m_store.zeilen().at(i), pass.columns(), m_fields, m_separator);
    m_pass = &pass;
}

QStringView RecordCutter::value(Spalte spalte, QString& scratch) const
{
    const qsizetype slot = m_pass->slot(spalte);
    return fieldValue(slot >= 0 ? m_fields[slot] : QStringView(), scratch);
}

std::optional<QStringView> RecordCutter::ifColumn(Spalte spalte, QString& scratch) const
{
    if (!hat(spalte))
        return std::nullopt;
    return value(spalte, scratch);
}

bool RecordCutter::reaches(Spalte spalte) const
{
    // cutColumns leaves the view of a field the record does not have null; a field that is
    // there but empty is a view of no characters inside the record.
    const qsizetype slot = m_pass->slot(spalte);
    return slot < 0 || !m_fields[slot].isNull();
}

qsizetype RecordCutter::fieldCount(qsizetype i, qsizetype limit) const
{
    RawFields fields;
    cutFields(m_store.zeilen().at(i), limit, fields, m_separator);
    return fields.size();
}

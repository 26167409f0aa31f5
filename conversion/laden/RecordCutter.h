#pragma once

#include "Fields.h"
#include "Spaltenindex.h"
#include "Zeilenspeicher.h"

#include <QLatin1StringView>
#include <QVarLengthArray>

#include <array>
#include <initializer_list>
#include <optional>
#include <span>

// The columns the construction reads; Letzte is the last field a complete row has.
enum class Spalte
{
    Datum,
    Name,
    Art,
    Brutto,
    Verwendungszweck,
    Uhrzeit,
    Waehrung,
    Gebuehr,
    Netto,
    Guthaben,
    Transaktionscode,
    ZugehoerigerCode,
    Auswirkung,
    Status,
    Zeitzone,
    Letzte,
};
constexpr qsizetype spaltenzahl = qsizetype(Spalte::Letzte) + 1;

// Where a column stands in the header, counted from 1; 0 when the header has none.
qsizetype numberOf(const Spaltenindex& spalten, Spalte spalte);

// What one pass over the records cuts out of each: the numbers of the columns it reads, in
// ascending order as cutColumns takes them, and where each column's value stands among the
// fields cut (-1 for a column not read, or missing from the header).
class Pass
{
public:
    Pass() = default;
    Pass(const Spaltenindex& spalten, std::initializer_list<Spalte> read);

    std::span<const qsizetype> columns() const { return {m_columns.cbegin(), m_columns.cend()}; }
    qsizetype slot(Spalte spalte) const { return m_slots[qsizetype(spalte)]; }

private:
    QVarLengthArray<qsizetype, spaltenzahl> m_columns;
    std::array<qsizetype, spaltenzahl> m_slots{};
};

// The text of one value, in memory of its own for the common short one.
using FieldText = QVarLengthArray<char16_t, 64>;

// Cuts the records of a store into the values a pass reads. The record is cut as bytes; a
// value becomes text only when it is asked for, in memory kept from record to record.
class RecordCutter
{
public:
    RecordCutter(const Zeilenspeicher& store, char separator, const Spaltenindex& spalten)
        : m_store(store), m_separator(separator), m_spalten(spalten)
    {
    }

    const Spaltenindex& spalten() const { return m_spalten; }
    bool hat(Spalte spalte) const { return numberOf(m_spalten, spalte) > 0; }
    bool isBlank(qsizetype i) const { return m_store.istLeerzeile(i); }
    qint64 line(qsizetype i) const { return m_store.dateizeile(i); }

    // Cuts record i into the fields `pass` reads, for value() to take them from.
    void cut(qsizetype i, const Pass& pass);

    // The value of a column of the record cut last. It stays valid until the next cut.
    // A column not in the header, or beyond the record's end, is empty.
    QStringView value(Spalte spalte);
    // The same value written over `into`, in the memory it has where that is large enough and
    // held by nobody else: a text that is kept goes there without a copy on the way.
    void writeValue(Spalte spalte, QString& into);
    // The same value as its bytes, where it needs no decoding: where it is ASCII and its quotes
    // only enclose it, as most dates, times, amounts and codes are. A null view (data() is
    // nullptr) for any other value, which value() then gives; the bytes of a value are never
    // null, an empty one's included.
    QLatin1StringView asciiValue(Spalte spalte) const;
    // Calls `read` with the value of a column: as its bytes where asciiValue gives them, as
    // decoded text otherwise. `read` takes both alike.
    template <typename Reader> auto read(Spalte spalte, Reader&& reader)
    {
        if (const QLatin1StringView ascii = asciiValue(spalte); ascii.data() != nullptr)
            return reader(ascii);
        return reader(value(spalte));
    }
    // Whether the record cut last reaches the column at all: a row cut short does not.
    bool reaches(Spalte spalte) const;
    // The number of fields of record i, counted up to `limit`.
    qsizetype fieldCount(qsizetype i, qsizetype limit) const;

private:
    void decodeField(QByteArrayView raw, FieldText& text);
    QByteArrayView felderVon(const Satz& satz) const;

    const Zeilenspeicher& m_store;
    char m_separator;
    Spaltenindex m_spalten;
    RawFields m_fields; // the record cut last, as the pass of m_pass reads it
    bool m_windows1252 = false;
    const char* m_readableEnd = nullptr; // how far the bytes of the record cut last may be read
    const Pass* m_pass = nullptr;
    // The text of each field read, and whether it is made for the record cut last.
    std::array<FieldText, spaltenzahl> m_texts;
    std::array<bool, spaltenzahl> m_decoded{};
    QByteArray m_unquoted;
};

#include "Spaltenindex.h"

#include "Fields.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {

// A column that several layouts name differently: the first name found in the header wins
// over the later names of the list, whatever their order in the header.
struct Alternatives
{
    std::initializer_list<const char16_t*> titles;
    qsizetype Spaltenindex::*column;
};

const Alternatives alternatives[] = {
    {{u"Datum"}, &Spaltenindex::datum},
    {{u"Name"}, &Spaltenindex::name},
    {{u"Art", u"Typ", u"Beschreibung"}, &Spaltenindex::art},
    {{u"Brutto"}, &Spaltenindex::brutto},
    {{u"Verwendungszweck", u"Artikelbezeichnung"}, &Spaltenindex::verwendungszweck},
    {{u"Uhrzeit", u"Zeit"}, &Spaltenindex::uhrzeit},
    {{u"Währung"}, &Spaltenindex::waehrung},
    {{u"Gebühr", u"Entgelt"}, &Spaltenindex::gebuehr},
    {{u"Guthaben"}, &Spaltenindex::guthaben},
    {{u"Transaktionscode"}, &Spaltenindex::transaktionscode},
    {{u"Zugehöriger Transaktionscode", u"Txn-Referenzkennung"}, &Spaltenindex::zugehoerigerCode},
    {{u"Auswirkung auf Guthaben"}, &Spaltenindex::auswirkung},
};

bool isEnglishTitle(const QString& title)
{
    return title == u"Date" || title == u"Gross" || title == u"Balance Impact";
}

} // namespace

Spaltenindex findColumns(QStringView header, char16_t separator)
{
    RawFields fields;
    cutFields(header, header.size() + 1, fields, separator);
    QStringList titles;
    for (const QStringView field : fields)
        titles.append(fieldText(field).trimmed());

    Spaltenindex spalten;
    for (const Alternatives& column : alternatives) {
        for (const char16_t* name : column.titles) {
            // The last column of that title counts.
            const qsizetype at = titles.lastIndexOf(QStringView(name));
            if (at >= 0) {
                spalten.*column.column = at + 1;
                break;
            }
        }
    }
    for (const QString& title : std::as_const(titles))
        spalten.englischeTitel = spalten.englischeTitel || isEnglishTitle(title);
    return spalten;
}

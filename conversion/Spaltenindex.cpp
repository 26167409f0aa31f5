#include "Spaltenindex.h"

#include "Fields.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace {

// The titles under which PayPal's layouts, and the files people make of them, name a column.
// The first one found in the header wins over the later ones of its line.
//
// | column            | titles, in the order they count                                   |
// |-------------------|--------------------------------------------------------------------|
// | Datum             | Datum                                                              |
// | Name              | Name                                                               |
// | Art               | Art, Typ (activity download), Beschreibung (statement)             |
// | Brutto            | Brutto                                                             |
// | Verwendungszweck  | Verwendungszweck, Artikelbezeichnung                               |
// | Uhrzeit           | Uhrzeit, Zeit (before 2016)                                        |
// | Währung           | Währung                                                            |
// | Gebühr            | Gebühr, Entgelt (statement)                                        |
// | Netto             | Netto                                                              |
// | Guthaben          | Guthaben                                                           |
// | Transaktionscode  | Transaktionscode, Transactionscode (2016/17 files)                 |
// | Zugehöriger Code  | Zugehöriger Transaktionscode, Txn-Referenzkennung (before 2016)    |
// | Auswirkung        | Auswirkung auf Guthaben                                            |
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
    {{u"Netto"}, &Spaltenindex::netto},
    {{u"Guthaben"}, &Spaltenindex::guthaben},
    {{u"Transaktionscode", u"Transactionscode"}, &Spaltenindex::transaktionscode},
    {{u"Zugehöriger Transaktionscode", u"Txn-Referenzkennung"}, &Spaltenindex::zugehoerigerCode},
    {{u"Auswirkung auf Guthaben"}, &Spaltenindex::auswirkung},
};

bool isEnglishTitle(const QString& title)
{
    for (const char16_t* english : {u"Date", u"Gross", u"Balance Impact"})
        if (title.compare(QStringView(english), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The last column whose title is `name`, counted from 0, or -1.
qsizetype lastColumnTitled(const QStringList& titles, QStringView name)
{
    for (qsizetype at = titles.size() - 1; at >= 0; --at)
        if (titles.at(at).compare(name, Qt::CaseInsensitive) == 0)
            return at;
    return -1;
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
            if (const qsizetype at = lastColumnTitled(titles, name); at >= 0) {
                spalten.*column.column = at + 1;
                break;
            }
        }
    }
    spalten.felder = titles.size();
    if (spalten.felder > 1 && titles.last().isEmpty())
        --spalten.felder;
    for (const QString& title : std::as_const(titles))
        spalten.englischeTitel = spalten.englischeTitel || isEnglishTitle(title);
    return spalten;
}

#include "Spaltenindex.h"

#include "Fields.h"

#include "Satztext.h"

#include <array>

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
// | Status            | Status                                                             |
// | Zeitzone          | Zeitzone                                                           |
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
    {{u"Status"}, &Spaltenindex::status},
    {{u"Zeitzone"}, &Spaltenindex::zeitzone},
};

bool isEnglishTitle(QStringView title)
{
    for (const char16_t* english : {u"Date", u"Gross", u"Balance Impact"})
        if (title.compare(QStringView(english), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

// No title this program looks for is longer, even written with characters of four bytes
// that fold to its letters; a longer one need not be made text to compare.
constexpr qsizetype longestTitleBytes = 128;

} // namespace

Spaltenindex findColumns(const Satz& header, char separator)
{
    // The last column of each title, counted from 1, looked at field by field: a header
    // may be a single line of any length, and none of its fields is kept.
    constexpr qsizetype columns = std::size(alternatives);
    std::array<std::array<qsizetype, 3>, columns> lastOf{};
    Spaltenindex spalten;
    bool lastEmpty = false;
    QByteArray unquoted;
    QString title;
    forEachField(header.bytes, separator, [&](QByteArrayView field) {
        ++spalten.felder;
        QByteArrayView bytes = trimmedBytes(fieldValue(field, unquoted), header.windows1252);
        // A byte-order mark that a script put inside the quotes of the first title.
        if (spalten.felder == 1 && bytes.startsWith(utf8Bom))
            bytes = trimmedBytes(bytes.sliced(3), header.windows1252);
        lastEmpty = bytes.isEmpty();
        if (bytes.size() > longestTitleBytes)
            return;
        decodeInto(bytes, header.windows1252, title);
        for (qsizetype c = 0; c < columns; ++c) {
            qsizetype k = 0;
            for (const char16_t* name : alternatives[c].titles) {
                if (title.compare(QStringView(name), Qt::CaseInsensitive) == 0)
                    lastOf[c][k] = spalten.felder;
                ++k;
            }
        }
        spalten.englischeTitel = spalten.englischeTitel || isEnglishTitle(title);
    });
    for (qsizetype c = 0; c < columns; ++c) {
        for (const qsizetype at : lastOf[c]) {
            if (at > 0) {
                spalten.*alternatives[c].column = at;
                break;
            }
        }
    }
    if (spalten.felder > 1 && lastEmpty)
        --spalten.felder;
    return spalten;
}

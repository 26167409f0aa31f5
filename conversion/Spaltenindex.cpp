#include "Spaltenindex.h"

#include "Fields.h"

Spaltenindex findColumns(QStringView header)
{
    RawFields fields;
    cutFields(header, header.size() + 1, fields);

    Spaltenindex spalten;
    qsizetype typ = 0;
    qsizetype artikelbezeichnung = 0;
    for (qsizetype k = 1; k <= fields.size(); ++k) {
        const QString title = fieldText(fields[k - 1]).trimmed();
        if (title == u"Name")
            spalten.name = k;
        else if (title == u"Art")
            spalten.art = k;
        else if (title == u"Datum")
            spalten.datum = k;
        else if (title == u"Brutto")
            spalten.brutto = k;
        else if (title == u"Verwendungszweck")
            spalten.verwendungszweck = k;
        else if (title == u"Typ")
            typ = k;
        else if (title == u"Artikelbezeichnung")
            artikelbezeichnung = k;
    }
    if (spalten.art == 0)
        spalten.art = typ;
    if (spalten.verwendungszweck == 0)
        spalten.verwendungszweck = artikelbezeichnung;
    return spalten;
}

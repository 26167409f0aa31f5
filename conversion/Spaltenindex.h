#pragma once

#include <QStringView>

// Where the five columns that a booking needs stand in the header, counted from 1.
// 0 means the header has no such column; its value is then the empty text.
struct Spaltenindex
{
    qsizetype datum = 0;
    qsizetype name = 0;
    qsizetype art = 0;
    qsizetype brutto = 0;
    qsizetype verwendungszweck = 0;
};

// Finds the columns by their titles, ignoring white space around a title but not letter
// case; where a title occurs twice, the later column counts. The current export calls its
// Art column "Typ" and its Verwendungszweck column "Artikelbezeichnung"; those serve only
// when the header has no column of the older name.
Spaltenindex findColumns(QStringView header);

#pragma once

#include "Zeilenspeicher.h"

#include <QStringView>

// Where the columns of a booking stand in the header, counted from 1. 0 means the header has
// no such column; its value is then the empty text.
struct Spaltenindex
{
    qsizetype datum = 0;
    qsizetype name = 0;
    qsizetype art = 0;
    qsizetype brutto = 0;
    qsizetype verwendungszweck = 0;

    // PayPal's own layouts tell more: whether a row moves money at all, in which currency,
    // what PayPal kept of it, and the balance after it.
    qsizetype uhrzeit = 0;
    qsizetype waehrung = 0;
    qsizetype gebuehr = 0;
    qsizetype netto = 0;
    qsizetype guthaben = 0;
    qsizetype transaktionscode = 0;
    qsizetype zugehoerigerCode = 0;
    qsizetype auswirkung = 0;
    qsizetype status = 0;
    qsizetype zeitzone = 0;

    // The number of fields a complete data row has: the header's, less the empty field after
    // a separator that older layouts write at the end of every line.
    qsizetype felder = 0;

    // The header holds titles of an English-language export (Date, Gross, Balance Impact).
    bool englischeTitel = false;
};

// Finds the columns by their titles, compared without white space around them and without
// regard to letter case; where a title occurs twice, the later column counts. Where layouts
// name a column differently (see the table in Spaltenindex.cpp), a later name of its list
// serves only when the header has none of the earlier ones.
Spaltenindex findColumns(const Satz& header, char separator = ',');

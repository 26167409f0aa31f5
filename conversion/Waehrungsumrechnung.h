#pragma once

#include "Befunde.h"
#include "Betrag.h"

#include <QList>

class RecordCutter;

// A row skipped for its currency, and what it moved in PayPal's balance of that currency.
struct FremdeZeile
{
    qsizetype index;
    Betragswert netto;
};

// Where the file holds rows in other currencies: which of them a booked euro row covers,
// and which euro rows are the euro side of a conversion and book under the foreign row's
// name (marked Gefaltet, with their foreign row in `herkunft`). The rest is money that stays
// in a foreign balance: counted by currency and Netto in the overview, where it does not
// come to 0 there.
void verknuepfeFremdeZeilen(RecordCutter& cutter, const QList<FremdeZeile>& fremdeZeilen,
                            Befunde& befunde);

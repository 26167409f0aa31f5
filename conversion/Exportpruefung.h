#pragma once

#include "Befunde.h"

class RecordCutter;
class Zeilenspeicher;

// Checks every data record of the export before anything is handed over: reads each row's
// facts (refusing a row that cannot be booked, with its line), applies the rules, follows
// PayPal's euro balance row by row, links the foreign-currency rows, and tells what the send
// will do. Records longer than `immerPassend` bytes are marked for measuring against what a
// script run can carry (a record has never more UTF-16 units than bytes).
Befunde pruefeExport(RecordCutter& cutter, const Zeilenspeicher& store, qsizetype immerPassend);

// Refuses record i where it leaves a double quote open up to the end of the file.
void requireClosedQuotes(const Zeilenspeicher& store, qsizetype i);

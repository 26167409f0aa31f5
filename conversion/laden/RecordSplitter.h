#pragma once

#include "Zeilenspeicher.h"

#include <QByteArray>

// Cuts the bytes of a whole export, from `start` on, into the records of a store that keeps
// those bytes. Line breaks and quotes are ASCII, which UTF-8 and Windows-1252 write alike and
// which no other character's bytes contain, so the cutting works on the bytes; a record stays
// where it stands in them. "\n", "\r\n" and a lone "\r" end a line, except inside a quoted
// value, where the line break belongs to the value as one "\n" (written over the bytes in
// place, which can only shorten them). Each record loses its trailing white space and is
// noted as Windows-1252 when it is not valid UTF-8. A line break after the last line yields
// no extra record; no bytes at all yield one empty record.
Zeilenspeicher splitRecords(QByteArray bytes, qsizetype start);

#pragma once

#include "Zeilenspeicher.h"

#include <QStringList>

// The text of every record of a store, the header first: what a test compares with the
// records it expects.
inline QStringList textsOf(const Zeilenspeicher& store)
{
    QStringList texts;
    for (qsizetype i = 0; i < store.anzahl(); ++i)
        texts.append(store.zeile(i));
    return texts;
}

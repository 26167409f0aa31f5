#pragma once

#include <QByteArrayView>

// Whether an odd number of double quote characters stands in `bytes`: that is all the check
// needs to know of a record's quotes, whether one opened in it is still open at its end.
bool oddQuotes(QByteArrayView bytes);

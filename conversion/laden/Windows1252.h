#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes Windows-1252, the encoding of older exports. Bytes that the code page leaves
// undefined become the control character of the same number, so no byte is lost.
QString fromWindows1252(QByteArrayView bytes);

// The same into `out`, which has room for one unit per byte.
void fromWindows1252(QByteArrayView bytes, char16_t* out);

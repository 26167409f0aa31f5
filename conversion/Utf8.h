#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes UTF-8 that has been checked to be valid (QByteArrayView::isValidUtf8), as Qt's own
// decoder would, but faster: no second check, and runs of ASCII eight bytes at a time. A
// byte-order mark is a character like any other. Bytes that are not valid UTF-8 after all
// become U+FFFD, never a read beyond the end.
QString decodeValidUtf8(QByteArrayView bytes);

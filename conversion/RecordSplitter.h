#pragma once

#include "Zeilenspeicher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Cuts the bytes of an export into records, decodes each finished record and appends it to a
// store. Line breaks and quotes are ASCII, which UTF-8 and Windows-1252 write alike and which
// no other character's bytes contain, so the cutting works on the bytes; each record is
// decoded once, straight into the text the store keeps.
// Bytes may arrive in pieces of any size, cut anywhere, even inside a character; a "\r\n"
// split between two pieces still ends one line.
class RecordSplitter
{
public:
    // Turns the bytes of one record into its text.
    using Decoder = QString (*)(QByteArrayView);

    RecordSplitter(Zeilenspeicher& store, Decoder decode) : m_store(store), m_decode(decode) {}

    void feed(QByteArrayView bytes);
    // Ends the last record; call once after the last piece.
    void finish();

private:
    void endRecord(QByteArrayView tail);

    Zeilenspeicher& m_store;
    Decoder m_decode;
    QByteArray m_record; // the part of the current record that came before the piece at hand
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
    bool m_inQuotes = false;
    bool m_nul = false; // the current record holds a NUL byte
    bool m_afterCarriageReturn = false;
};

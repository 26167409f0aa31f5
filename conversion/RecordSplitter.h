#pragma once

#include "Zeilenspeicher.h"

#include <QString>
#include <QStringView>

// Cuts decoded export text into records and appends them to a store. Text may arrive in
// pieces of any size; a "\r\n" split between two pieces still ends one line.
class RecordSplitter
{
public:
    explicit RecordSplitter(Zeilenspeicher& store) : m_store(store) {}

    void feed(QStringView text);
    // Ends the last record; call once after the last piece.
    void finish();

private:
    void endRecord(QStringView tail);

    Zeilenspeicher& m_store;
    QString m_record; // the part of the current record that came before the piece at hand
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
    bool m_inQuotes = false;
    bool m_afterCarriageReturn = false;
};

#pragma once

#include "UmbucharError.h"

// The export cannot be booked as it stands; nothing has been handed over.
class ExportRefused : public UmbucharError
{
public:
    // A problem of one line of the file, which the message names first: "Zeile 7: …".
    ExportRefused(qint64 zeile, const QString& problem);
    // A problem of the file as a whole; zeile() is then 0.
    explicit ExportRefused(const QString& problem);
    // A sentence that names line `zeile` in its own words.
    static ExportRefused satz(qint64 zeile, const QString& satz);
    qint64 zeile() const { return m_zeile; }

private:
    ExportRefused(const QString& message, qint64 zeile);
    qint64 m_zeile;
};

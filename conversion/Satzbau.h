#pragma once

#include "Befunde.h"
#include "Betrag.h"
#include "Buchungssatz.h"
#include "RecordCutter.h"

// Builds the bookings of checked records. The working texts, the record handed over
// included, are made once and written over for every booking, so building allocates nothing
// per record.
class Satzbau
{
public:
    Satzbau(const QString& kontoname, RecordCutter& cutter, const Befunde& befunde);

    // The booking for record i. It stays valid until the next call; a delivery that keeps one
    // of its texts keeps a copy that the next booking does not change.
    const Buchungssatz& build(qsizetype i);

    // The fee booking for record i; call right after build(i), whose booking it turns into it.
    const Buchungssatz& buildFee(qsizetype i);

private:
    void readFee(qsizetype i);

    const QString& m_kontoname;
    RecordCutter& m_cutter;
    const Befunde& m_befunde;
    Pass m_build;
    Pass m_herkunft;
    Pass m_gebuehr;
    Buchungssatz m_satz;
    Betrag m_betrag;
    Betrag m_gebuehrBetrag;
};

#pragma once

#include "UmbucharError.h"

#include <chrono>

// The booking script could not be found, started, or did not finish its run cleanly.
class DeliveryError : public UmbucharError
{
public:
    using UmbucharError::UmbucharError;
};

// The user stopped the send. When the script was already running it was ended part-way, so
// nobody can say whether this booking reached Saldora; before the start it certainly did not.
// `skriptMeldung` is what the script wrote to its error output, ready to show, or empty.
class BookingStopped : public DeliveryError
{
public:
    enum class Stand { NichtBegonnen, Unterbrochen };

    explicit BookingStopped(Stand stand, const QString& skriptMeldung = {});
    Stand stand() const { return m_stand; }

private:
    Stand m_stand;
};

// The script ran longer than a booking may take and was ended; whether this booking reached
// Saldora is uncertain.
class BookingTimedOut : public DeliveryError
{
public:
    explicit BookingTimedOut(std::chrono::milliseconds limit, const QString& skriptMeldung = {});
};

// `message`, followed by what the script wrote to its error output when it wrote anything.
QString withScriptMessage(QString message, const QString& skriptMeldung);

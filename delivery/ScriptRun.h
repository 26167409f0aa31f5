#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class Laufsteuerung;

// How long one booking may take. AppleScript gives up on a single Apple event after two
// minutes; a booking script sends several, so five minutes leave room for a slow Saldora
// while a script that hangs for good still ends. A script that is ended gets SIGTERM first
// and SIGKILL when it is still there after `grace`.
struct RunLimits
{
    std::chrono::milliseconds longest = std::chrono::minutes(5);
    std::chrono::milliseconds grace = std::chrono::seconds(3);
};

// Runs the compiled booking script with `werte` as its arguments and returns when the run has
// ended. On macOS osascript runs it; elsewhere the script file is itself the program (the
// stand-in). No shell takes part: every value reaches the script as one argument, in UTF-8,
// byte for byte. Standard input is empty, standard output is dropped, and the end of the error
// output is kept for the message should the run fail. The wait ends when the script has
// exited, even if a process it left behind still holds its error output.
//
// The wait is an event loop of its own on the calling thread, so a window stays responsive;
// a QCoreApplication must exist. `steuerung` stops the run on request, and a run that outlasts
// `limits.longest` is ended the same way. When the application quits during the run, the
// script is ended too, before this returns.
//
// Throws DeliveryError when the script cannot be started, exits with a status other than 0
// or is ended by a signal; BookingTimedOut when it ran too long; BookingStopped when the
// control was stopped before or during the run, or the application quit during it.
void runBookingScript(const QString& scriptPath, const QStringList& werte,
                      Laufsteuerung* steuerung = nullptr, const RunLimits& limits = {});

#pragma once

#include <QString>
#include <QStringList>

// Runs the compiled booking script with `werte` as its arguments and waits for the end of
// the run. On macOS osascript runs it; elsewhere the script file is itself the program
// (the stand-in). No shell takes part: every value reaches the script as one argument,
// byte for byte. Standard input is empty, standard output is dropped, and the end of the
// error output is kept for the message should the run fail.
// Throws DeliveryError when the script cannot be started, exits with a status other than 0
// or is ended by a signal.
void runBookingScript(const QString& scriptPath, const QStringList& werte);

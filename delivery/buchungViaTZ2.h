#pragma once

#include <QStringList>

class Laufsteuerung;

// Runs the booking script of the application bundle once with the given values as its
// arguments, in order and unchanged, and returns when the run has ended. The script is
// looked up anew on every call, from where the running executable is at that moment.
// `steuerung`, when given, lets the user stop the run (see runBookingScript).
// Throws DeliveryError when the script is missing, cannot be started, fails or is stopped.
void buchungViaTZ2(const QStringList& werte, Laufsteuerung* steuerung = nullptr);

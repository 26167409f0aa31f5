#pragma once

#include <QStringList>

// Runs the booking script of the application bundle once with the given values as its
// arguments, in order and unchanged, and returns when the run has ended. The script is
// looked up anew on every call, from the running executable's own location.
// Throws DeliveryError when the script is missing, cannot be started or fails.
void buchungViaTZ2(const QStringList& werte);

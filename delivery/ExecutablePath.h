#pragma once

#include <QString>

// Where the running program's executable file is now, asked of the system on every call:
// the bundle may have been moved or renamed since the program started, and Qt's own
// QCoreApplication::applicationFilePath keeps the place it saw first. Qt's value serves only
// when the system tells nothing.
QString executablePath();

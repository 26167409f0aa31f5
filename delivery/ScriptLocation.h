#pragma once

#include <QString>

// The booking script's place in the application bundle: from the folder that holds the
// executable, up one folder, into "Resources", the file "buchungViaTZ2.scpt". Symbolic links
// are followed, and on macOS Finder aliases too. Never depends on the working directory.
// Throws DeliveryError naming the path that is missing.
QString locateBookingScript(const QString& executablePath);

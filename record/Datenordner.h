#pragma once

#include <QString>

// The folder where Umbuchar keeps what it writes of its own: on macOS
// ~/Library/Application Support/Umbuchar, elsewhere $XDG_DATA_HOME/Umbuchar, with
// ~/.local/share for an XDG_DATA_HOME that is unset, empty or relative (the XDG rules ask to
// ignore a relative one). The stand-in's journal lies there too.
QString datenordner();

#pragma once

#include <QString>

// The folder where Umbuchar keeps what it writes of its own: the record of what was handed
// over and the stand-in's journal.
//
// UMBUCHAR_DATENORDNER, when set and not empty, names that folder itself on every platform;
// a relative path there counts from the working directory. It is what keeps the tests (and a
// trial run) away from the user's real record, on a Mac as anywhere else, since macOS knows
// no XDG_DATA_HOME.
//
// Without it: on macOS ~/Library/Application Support/Umbuchar, elsewhere
// $XDG_DATA_HOME/Umbuchar, with ~/.local/share for an XDG_DATA_HOME that is unset, empty or
// relative (the XDG rules ask to ignore a relative one).
QString datenordner();

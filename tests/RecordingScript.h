#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A booking script that records every run, for the tests that hand values over through the
// real bridge. Elsewhere it is recording_script.sh; on macOS, where osascript runs the booking
// script, it is the same recorder as an AppleScript, compiled by osacompile at build time, so
// the values take the road they take for a user. The environment of a run controls it:
// RECORD_FILE names the record, FAIL_AT_RUN=n makes run n fail, FAIL_HOW says how ("exit",
// "chatty", or "signal", which only a shell script can do).
namespace RecordingScript {

// Puts the recorder at `scriptPath`, making its folder; false when that failed.
bool installAt(const QString& scriptPath, bool executable = true);

// Every run recorded in `recordFile`, each as the list of its arguments.
QList<QStringList> runsIn(const QString& recordFile);

} // namespace RecordingScript

#pragma once

#include <QString>
#include <QStringList>

// The stand-in that the build places in the bundle when the user gives no booking script, seen
// from a test: where its journal lies when a test gives it a folder of its own, and how to run
// it without the bridge. Elsewhere it is a program, on macOS an AppleScript for osascript; both
// journal into the data folder that UMBUCHAR_DATENORDNER names.
namespace StandIn {

// The setting (NAME=value) that makes the stand-in journal into `folder`.
inline QString journalSetting(const QString& folder)
{
    return QStringLiteral("UMBUCHAR_DATENORDNER=") + folder;
}

// The journal in `folder`, with journalSetting(folder) in force.
inline QString journalIn(const QString& folder)
{
    return folder + QStringLiteral("/buchungen.csv");
}

// The command line that runs the stand-in at `path` with `arguments`.
inline QStringList command(const QString& path, const QStringList& arguments)
{
#ifdef Q_OS_MACOS
    return QStringList{QStringLiteral("/usr/bin/osascript"), path} + arguments;
#else
    return QStringList{path} + arguments;
#endif
}

} // namespace StandIn

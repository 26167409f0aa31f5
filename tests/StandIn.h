#pragma once

#include <QString>
#include <QStringList>

// The stand-in that the build places in the bundle when the user gives no booking script, seen
// from a test: where its journal lies when a test gives it a folder of its own, and how to run
// it without the bridge. Elsewhere it is a program that follows XDG_DATA_HOME; on macOS it is
// an AppleScript for osascript that journals under $HOME/Library/Application Support.
namespace StandIn {

// The setting (NAME=value) that makes the stand-in journal into `folder`.
inline QString journalSetting(const QString& folder)
{
#ifdef Q_OS_MACOS
    return QStringLiteral("HOME=") + folder;
#else
    return QStringLiteral("XDG_DATA_HOME=") + folder;
#endif
}

// The journal in `folder`, with journalSetting(folder) in force.
inline QString journalIn(const QString& folder)
{
#ifdef Q_OS_MACOS
    return folder + QStringLiteral("/Library/Application Support/Umbuchar/buchungen.csv");
#else
    return folder + QStringLiteral("/Umbuchar/buchungen.csv");
#endif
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

#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A program of the tests copied into an application bundle of the test's own,
// `root`/Umbuchar.app/Contents/MacOS, so that what it finds from its own location (the booking
// script in Contents/Resources) is what the test put there. The Resources folder is left to
// the test, which may want it missing. Gives the copy's path, or the empty text on failure.
inline QString copyIntoBundle(const QString& root, const QString& program)
{
    const QString macOS = root + QStringLiteral("/Umbuchar.app/Contents/MacOS");
    const QString copy = macOS + u'/' + QFileInfo(program).fileName();
    if (!QDir().mkpath(macOS) || !QFile::copy(program, copy) ||
        !QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner))
        return {};
    return copy;
}

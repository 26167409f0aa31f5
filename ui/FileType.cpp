/*
 * Keeps one list of file types for the whole program, at most one entry per name, and turns a type
 * into the filter string of a file dialog.
 */
#include "FileType.h"

#include <QList>

namespace {

// A function-local static is built on first use, so a registration made while other static objects
// are being initialised still finds the list in place.
QList<FileType>& registry()
{
    static QList<FileType> types;
    return types;
}

} // namespace

QString FileType::nameFilter() const
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    // For example, name "CSV" with extensions {"csv", "CSV"} gives "CSV (*.csv *.CSV)"; with no
    // extensions it gives "CSV (*)".
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
}

void registerFileType(const FileType& type)
{
    // A type registered again under a known name replaces that entry where it stands; names
    // compare case-sensitively.
    for (FileType& known : registry()) {
        if (known.name == type.name) {
            known = type;
            return;
        }
    }
    registry().append(type);
}

std::optional<FileType> registeredFileType(const QString& name)
{
    for (const FileType& known : registry()) {
        if (known.name == name)
            return known;
    }
    return std::nullopt;
}

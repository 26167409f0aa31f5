#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A kind of file that the application names, as the open-file dialog filters by it.
struct FileType
{
    QString name;
    QStringList extensions;  // without the dot; none means any file
    QString macType;         // four-character Mac file type code
    QString macCreator;      // four-character Mac creator code
    QString mimeType;
    bool imported = false;   // a type of other programs' files, not one of our own
    QStringList conformsTo;
    std::optional<QString> uniformTypeIdentifier;

    // The filter for QFileDialog: the name, then the patterns; a type without extensions
    // admits every file, whatever its name.
    QString nameFilter() const;
};

// The file types registered for the open-file dialog, looked up by name.
void registerFileType(const FileType& type);
std::optional<FileType> registeredFileType(const QString& name);

#pragma once

#include "FileType.h"

#include <QList>

// The program's file types: one, "special/any", which admits every file.
class FileTypes
{
public:
    static const FileType& SpecialAny();
    // Every type of the set; empty until registrieren() has run.
    static const QList<FileType>& alle();

    // Makes SpecialAny, adds it to the set and registers it for the open-file dialog.
    static void registrieren();
};

#include "FileTypes.h"

namespace {

FileType& specialAny()
{
    static FileType type;
    return type;
}

QList<FileType>& allTypes()
{
    static QList<FileType> types;
    return types;
}

} // namespace

const FileType& FileTypes::SpecialAny()
{
    return specialAny();
}

const QList<FileType>& FileTypes::alle()
{
    return allTypes();
}

void FileTypes::registrieren()
{
    FileType& type = specialAny();
    type.name = QStringLiteral("special/any");
    type.extensions = {};
    // "????" is the wildcard of the Mac type and creator codes; Qt has no use for them.
    type.macType = QStringLiteral("????");
    type.macCreator = QStringLiteral("????");
    type.mimeType = QString();
    type.imported = true;
    type.conformsTo = {};
    type.uniformTypeIdentifier.reset();

    allTypes() = {type};
    registerFileType(type);
}

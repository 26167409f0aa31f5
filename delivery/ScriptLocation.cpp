#include "ScriptLocation.h"

#include "DeliveryError.h"
#include "FinderAlias.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString resourcesFolder = QStringLiteral("Resources");
const QString scriptName = QStringLiteral("buchungViaTZ2.scpt");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The item `name` in `folder`, with links and aliases followed; empty when nothing is there.
QString itemIn(const QString& folder, const QString& name)
{
    const QString path = resolveFinderAlias(QDir(folder).filePath(name));
    const QFileInfo item(path);
    return item.exists() ? item.canonicalFilePath() : QString();
}

} // namespace

QString locateBookingScript(const QString& executablePath)
{
    if (executablePath.isEmpty())
        throw DeliveryError(QStringLiteral(
            "Das Buchungsskript wurde nicht gefunden: Der Ort des Programms ist unbekannt."));

    QDir contents = QFileInfo(executablePath).absoluteDir();
    if (!contents.cdUp())
        throw DeliveryError(QStringLiteral("Das Buchungsskript wurde nicht gefunden: Über dem "
                                           "Ordner „%1“ liegt kein Ordner.")
                                .arg(shown(contents.absolutePath())));

    const QString resources = itemIn(contents.absolutePath(), resourcesFolder);
    if (resources.isEmpty() || !QFileInfo(resources).isDir())
        throw DeliveryError(
            QStringLiteral("Das Buchungsskript wurde nicht gefunden: Der Ordner „%1“ fehlt.")
                .arg(shown(contents.filePath(resourcesFolder))));

    const QString script = itemIn(resources, scriptName);
    if (script.isEmpty() || !QFileInfo(script).isFile())
        throw DeliveryError(QStringLiteral("Das Buchungsskript „%1“ fehlt.")
                                .arg(shown(QDir(resources).filePath(scriptName))));
    return script;
}

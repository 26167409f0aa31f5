#include "Datenordner.h"

#include <QDir>
#include <QStandardPaths>

QString datenordner()
{
    // A relative path is taken from the working directory rather than ignored: ignoring it
    // would put a test or a trial run into the user's real record without a word.
    const QString eigener = qEnvironmentVariable("UMBUCHAR_DATENORDNER");
    if (!eigener.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(eigener));
#ifdef Q_OS_MACOS
    const QString basis = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString basis = qEnvironmentVariable("XDG_DATA_HOME");
    if (basis.isEmpty() || QDir::isRelativePath(basis))
        basis = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return basis + QStringLiteral("/Umbuchar");
}

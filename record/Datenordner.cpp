#include "Datenordner.h"

#include <QDir>
#include <QStandardPaths>

QString datenordner()
{
#ifdef Q_OS_MACOS
    const QString basis = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString basis = qEnvironmentVariable("XDG_DATA_HOME");
    if (basis.isEmpty() || QDir::isRelativePath(basis))
        basis = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return basis + QStringLiteral("/Umbuchar");
}

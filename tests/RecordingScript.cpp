#include "RecordingScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RecordingScript {

bool installAt(const QString& scriptPath, bool executable)
{
    if (!QDir().mkpath(QFileInfo(scriptPath).absolutePath()) ||
        !QFile::copy(QStringLiteral(RECORDING_SCRIPT_PATH), scriptPath))
        return false;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    return QFile::setPermissions(scriptPath, permissions);
}

QList<QStringList> runsIn(const QString& recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<QStringList> runs;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype lineEnd = bytes.indexOf('\n', pos);
        if (lineEnd < 0)
            break;
        const int count = bytes.mid(pos, lineEnd - pos).toInt();
        pos = lineEnd + 1;
        QStringList arguments;
        for (int i = 0; i < count && pos <= bytes.size(); ++i) {
            qsizetype end = bytes.indexOf('\0', pos);
            if (end < 0)
                end = bytes.size();
            arguments.append(QString::fromUtf8(bytes.mid(pos, end - pos)));
            pos = end + 1;
        }
        runs.append(arguments);
    }
    return runs;
}

} // namespace RecordingScript

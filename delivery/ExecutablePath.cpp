#include "ExecutablePath.h"

#include <QCoreApplication>
#include <QFile>

#if defined(Q_OS_MACOS)
#include <libproc.h>
#include <unistd.h>
#elif defined(Q_OS_LINUX)
#include <climits>
#include <unistd.h>
#endif

namespace {

QString pathFromSystem()
{
#if defined(Q_OS_MACOS)
    char buffer[PROC_PIDPATHINFO_MAXSIZE];
    const int length = proc_pidpath(getpid(), buffer, sizeof buffer);
    return length > 0 ? QFile::decodeName(QByteArray(buffer, length)) : QString();
#elif defined(Q_OS_LINUX)
    // The kernel keeps this link up to date when the file or a folder above it is renamed.
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), size_t(buffer.size()));
        if (length <= 0)
            return {};
        if (length < buffer.size())
            return QFile::decodeName(buffer.first(length));
        buffer.resize(buffer.size() * 2);
    }
#else
    return {};
#endif
}

} // namespace

QString executablePath()
{
    const QString path = pathFromSystem();
    return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

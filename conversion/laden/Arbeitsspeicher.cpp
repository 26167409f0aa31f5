#include "Arbeitsspeicher.h"

#include <QFile>

#include <optional>
#include <sys/resource.h>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#endif

namespace {

// The value of one "Name:   1234 kB" line of a /proc file, in bytes.
std::optional<qint64> procValue(const char* file, QByteArrayView name)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // /proc files report a size of 0, so they are read line by line rather than by size.
    for (QByteArray line = proc.readLine(); !line.isEmpty(); line = proc.readLine()) {
        if (!line.startsWith(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        bool ok = false;
        const qint64 kilobytes =
            line.mid(name.size() + 1).trimmed().chopped(2).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<qint64> systemMemory()
{
#ifdef Q_OS_MACOS
    qint64 bytes = 0;
    size_t size = sizeof bytes;
    if (sysctlbyname("hw.memsize", &bytes, &size, nullptr, 0) != 0)
        return std::nullopt;
    return bytes;
#else
    return procValue("/proc/meminfo", "MemAvailable");
#endif
}

// What an address-space limit of the process still leaves, if one is set.
std::optional<qint64> leftOfAddressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const qint64 used = procValue("/proc/self/status", "VmSize").value_or(0);
    return std::max<qint64>(0, qint64(limit.rlim_cur) - used);
}

} // namespace

std::optional<qint64> verfuegbarerArbeitsspeicher()
{
    const std::optional<qint64> memory = systemMemory();
    const std::optional<qint64> addressSpace = leftOfAddressSpaceLimit();
    if (memory && addressSpace)
        return std::min(*memory, *addressSpace);
    return memory ? memory : addressSpace;
}

#include "Uebergabegrenzen.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

extern char** environ;

namespace {

constexpr qsizetype pointerBytes = qsizetype(sizeof(char*));
constexpr char interpreter[] = "/usr/bin/osascript";
constexpr qsizetype margin = 4096;

qsizetype environmentBytes()
{
    qsizetype bytes = pointerBytes; // the vector's terminating null pointer
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        bytes += qsizetype(std::strlen(*entry)) + 1 + pointerBytes;
    return bytes;
}

qsizetype systemArgumentBytes()
{
    const long limit = sysconf(_SC_ARG_MAX);
    // POSIX guarantees at least 4096 where the system names no limit.
    return limit > 0 ? qsizetype(limit) : qsizetype(4096);
}

} // namespace

Uebergabegrenzen uebergabegrenzen()
{
    // Besides the eight values: the interpreter, the script's path and the closing null
    // pointer, each of them with its pointer.
    const qsizetype otherArguments = qsizetype(sizeof interpreter) + PATH_MAX + 3 * pointerBytes;
    const qsizetype satz = std::max<qsizetype>(0, systemArgumentBytes() - environmentBytes() -
                                                      otherArguments - margin);
#ifdef Q_OS_MACOS
    const qsizetype wert = satz;
#else
    // Linux's MAX_ARG_STRLEN, which no header outside the kernel's own offers.
    const qsizetype wert = std::min<qsizetype>(satz, 32 * qsizetype(sysconf(_SC_PAGESIZE)));
#endif
    return {wert, satz};
}

qsizetype wertBytes(QStringView wert)
{
    // Counted without writing the bytes. An unpaired surrogate, which no UTF-8 can express,
    // is counted as the three bytes of a replacement character, the most it can become.
    qsizetype bytes = 1;
    const char16_t* next = wert.utf16();
    const char16_t* const end = next + wert.size();
    while (next < end) {
        const char16_t c = *next++;
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && next < end && QChar::isLowSurrogate(*next)) {
            bytes += 4;
            ++next;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qsizetype satzBytes(std::span<const QStringView> werte)
{
    qsizetype bytes = 0;
    for (const QStringView wert : werte)
        bytes += wertBytes(wert) + pointerBytes;
    return bytes;
}

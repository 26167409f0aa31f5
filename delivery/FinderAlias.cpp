#include "FinderAlias.h"

#ifdef Q_OS_MACOS
#include <CoreFoundation/CoreFoundation.h>
#include <QFileInfo>

namespace {

template <typename T>
struct CFReleaser
{
    T ref;
    ~CFReleaser()
    {
        if (ref)
            CFRelease(ref);
    }
};

} // namespace

QString resolveFinderAlias(const QString& path)
{
    if (!QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return path;
    const QByteArray utf8 = path.toUtf8();
    CFReleaser<CFURLRef> url{CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.constData()), utf8.size(),
        false)};
    if (!url.ref)
        return path;

    CFReleaser<CFBooleanRef> isAlias{nullptr};
    if (!CFURLCopyResourcePropertyForKey(url.ref, kCFURLIsAliasFileKey, &isAlias.ref, nullptr) ||
        !isAlias.ref || !CFBooleanGetValue(isAlias.ref))
        return path;

    CFReleaser<CFDataRef> bookmark{CFURLCreateBookmarkDataFromFile(kCFAllocatorDefault, url.ref,
                                                                   nullptr)};
    if (!bookmark.ref)
        return path;
    CFReleaser<CFURLRef> target{CFURLCreateByResolvingBookmarkData(
        kCFAllocatorDefault, bookmark.ref,
        kCFBookmarkResolutionWithoutUIMask | kCFBookmarkResolutionWithoutMountingMask, nullptr,
        nullptr, nullptr, nullptr)};
    if (!target.ref)
        return path;

    UInt8 buffer[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(target.ref, true, buffer, sizeof buffer))
        return path;
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

#else

QString resolveFinderAlias(const QString& path)
{
    return path;
}

#endif

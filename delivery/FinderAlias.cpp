#include "FinderAlias.h"

#ifdef Q_OS_MACOS
#include <CoreFoundation/CoreFoundation.h>
#include <QFileInfo>
#include <QUrl>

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
    // Only isAlias() tells an alias apart: since Qt 6.4 isSymLink() is true for aliases too.
    if (!QFileInfo(path).isAlias())
        return path;
    CFReleaser<CFURLRef> alias{QUrl::fromLocalFile(path).toCFURL()};
    CFReleaser<CFDataRef> bookmark{
        CFURLCreateBookmarkDataFromFile(kCFAllocatorDefault, alias.ref, nullptr)};
    if (!bookmark.ref)
        return path;
    CFReleaser<CFURLRef> target{CFURLCreateByResolvingBookmarkData(
        kCFAllocatorDefault, bookmark.ref,
        kCFBookmarkResolutionWithoutUIMask | kCFBookmarkResolutionWithoutMountingMask, nullptr,
        nullptr, nullptr, nullptr)};
    return target.ref ? QUrl::fromCFURL(target.ref).toLocalFile() : path;
}

#else

QString resolveFinderAlias(const QString& path)
{
    return path;
}

#endif

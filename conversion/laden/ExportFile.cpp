#include "ExportFile.h"

#include "ExportReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void refuse(const QString& sentence)
{
    throw LoadError(sentence);
}

const QLocale& german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// "4,8 GB", "512 MB", "28 kB": sizes as a user reads them in the Finder.
QString readableSize(qint64 bytes)
{
    constexpr double megabyte = 1000.0 * 1000.0;
    if (bytes >= 1000 * megabyte)
        return german().toString(double(bytes) / (1000 * megabyte), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= megabyte)
        return german().toString(double(bytes) / megabyte, 'f', 0) + QStringLiteral(" MB");
    return german().toString(double(bytes) / 1000.0, 'f', 0) + QStringLiteral(" kB");
}

// The folder on the way to `path` that may not be searched, which is what makes the system
// answer "permission denied" for everything inside it: the last one whose next step fails so.
QString folderWithoutSearchPermission(const QString& path)
{
    QString folder = QStringLiteral("/");
    for (const QString& part : QFileInfo(path).absoluteFilePath().split(u'/', Qt::SkipEmptyParts)) {
        const QString next = QDir(folder).filePath(part);
        struct stat info = {};
        if (::stat(QFile::encodeName(next).constData(), &info) != 0 && errno == EACCES)
            return folder;
        folder = next;
    }
    return QFileInfo(path).absolutePath();
}

// Why nothing can be reached at `path`, in the words that are true for it.
[[noreturn]] void refuseUnreachable(const QString& path, int error)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat link = {};
    switch (error) {
    case ENOENT:
        if (::lstat(encoded.constData(), &link) == 0)
            refuse(QStringLiteral("Die Verknüpfung „%1“ führt zu „%2“, und dort ist nichts "
                                  "vorhanden.")
                       .arg(shown(path), QFileInfo(path).symLinkTarget()));
        // A name that could not be decoded comes back with replacement characters and so
        // names another file than the one chosen.
        if (path.contains(QChar::ReplacementCharacter))
            refuse(QStringLiteral("Der Name „%1“ enthält Zeichen, die sich nicht lesen lassen. "
                                  "Bitte die Datei umbenennen und erneut auswählen.")
                       .arg(shown(path)));
        refuse(QStringLiteral("Datei %1 ist nicht vorhanden").arg(shown(path)));
    case ELOOP:
        refuse(QStringLiteral("„%1“ lässt sich nicht öffnen: Die Verknüpfungen auf dem Weg dorthin "
                              "verweisen im Kreis aufeinander.")
                   .arg(shown(path)));
    case EACCES:
        refuse(
            QStringLiteral("„%1“ lässt sich nicht öffnen: Der Ordner „%2“ darf nicht "
                           "durchsucht werden.")
                .arg(shown(path), QDir::toNativeSeparators(folderWithoutSearchPermission(path))));
    case ENOTDIR:
        refuse(QStringLiteral("„%1“ lässt sich nicht öffnen: Ein Teil des Pfades ist kein Ordner.")
                   .arg(shown(path)));
    case ENAMETOOLONG:
        refuse(
            QStringLiteral("„%1“ lässt sich nicht öffnen: Der Pfad ist zu lang.").arg(shown(path)));
    default:
        refuse(QStringLiteral("„%1“ lässt sich nicht öffnen (Systemfehler %2).")
                   .arg(shown(path))
                   .arg(error));
    }
}

// A regular file is an export; anything else is named for what it is.
void requireRegularFile(const QString& path, mode_t mode)
{
    QString what;
    if (S_ISREG(mode))
        return;
    if (S_ISDIR(mode))
        refuse(QStringLiteral("„%1“ ist ein Ordner und keine Exportdatei.").arg(shown(path)));
    if (S_ISFIFO(mode))
        what = QStringLiteral("eine benannte Pipe");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        what = QStringLiteral("eine Gerätedatei");
    else if (S_ISSOCK(mode))
        what = QStringLiteral("ein Socket");
    else
        what = QStringLiteral("keine gewöhnliche Datei");
    refuse(QStringLiteral("„%1“ ist %2 und keine Exportdatei. Umbuchar liest nur gewöhnliche "
                          "Dateien.")
               .arg(shown(path), what));
}

// The bytes are read only when at least they fit.
void requireRoomForBytes(const QString& path, qint64 size, std::optional<qint64> verfuegbar)
{
    if (!verfuegbar || size <= *verfuegbar)
        return;
    refuse(QStringLiteral("Die Datei „%1“ ist zu groß: Sie ist %2 groß, und zum Lesen bräuchte "
                          "Umbuchar mindestens so viel Arbeitsspeicher; verfügbar sind nur etwa "
                          "%3.")
               .arg(shown(path), readableSize(size), readableSize(*verfuegbar)));
}

// Opens without waiting: should the path have become a pipe since it was looked at, the
// open must not block until a writer comes.
int openWithoutBlocking(const QString& path)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    if (errno == EACCES)
        refuse(QStringLiteral("Die Datei „%1“ darf nicht gelesen werden: Es fehlt die "
                              "Leseberechtigung.")
                   .arg(shown(path)));
    refuseUnreachable(path, errno);
}

} // namespace

qint64 speicherbedarf(qint64 groesse, qint64 zeilenMitText, qint64 leerlaeufe)
{
    qint64 bedarf = groesse;
    const bool zuViel =
        __builtin_mul_overflow(zeilenMitText, speicherJeZeileMitText, &zeilenMitText) ||
        __builtin_mul_overflow(leerlaeufe, speicherJeLeerlauf, &leerlaeufe) ||
        __builtin_add_overflow(bedarf, zeilenMitText, &bedarf) ||
        __builtin_add_overflow(bedarf, leerlaeufe, &bedarf);
    return zuViel ? std::numeric_limits<qint64>::max() : bedarf;
}

void requireRoomForLines(const QString& shownName, qint64 groesse, qint64 zeilen, qint64 bedarf,
                         std::optional<qint64> verfuegbarerSpeicher)
{
    if (!verfuegbarerSpeicher || bedarf <= *verfuegbarerSpeicher)
        return;
    refuse(QStringLiteral("Die Datei „%1“ ist zu groß: Sie ist %2 groß und hat %3 Zeilen, und zum "
                          "Lesen bräuchte Umbuchar etwa %4 Arbeitsspeicher; verfügbar sind nur "
                          "etwa %5.")
               .arg(shownName, readableSize(groesse), german().toString(zeilen),
                    readableSize(bedarf), readableSize(*verfuegbarerSpeicher)));
}

Exportdatei openExportFile(const QString& path, std::optional<qint64> verfuegbarerSpeicher)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        refuseUnreachable(path, errno);
    requireRegularFile(path, info.st_mode);

    const int fd = openWithoutBlocking(path);
    auto file = std::make_unique<QFile>();
    // What was opened is what counts: the path may have been swapped since it was looked at.
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        refuse(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(shown(path)));
    }
    try {
        requireRegularFile(path, info.st_mode);
        requireRoomForBytes(path, info.st_size, verfuegbarerSpeicher);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // A regular file never blocks; reading it plainly is simpler for everything after.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Unbuffered: the reader takes large pieces, and a buffer would only copy them again.
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(shown(path)));
    }
    return {std::move(file), qint64(info.st_size)};
}

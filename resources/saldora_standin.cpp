// Stand-in for the booking script where no AppleScript host exists. It takes the eight values
// of one booking record as its arguments and appends them as one CSV row to a journal:
// $XDG_DATA_HOME/Umbuchar/buchungen.csv (by default ~/.local/share/Umbuchar/buchungen.csv).
// The values are only written, never interpreted.
//
// A row goes into the journal whole or not at all, also when several runs write at once or
// the disk is full: a reader of the journal never meets half a booking, and a failed run
// leaves the journal as it found it.

#include "CsvRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int valueCount = 8;
const QStringList titles = {"datum",    "datum2", "betrag", "von_konto",
                            "an_konto", "art",    "name",   "verwendungszweck"};

QString journalPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Umbuchar/buchungen.csv");
}

int fail(const QString& message)
{
    std::fprintf(stderr, "buchungViaTZ2: %s\n", message.toUtf8().constData());
    return 1;
}

QString reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
    case EFBIG:
        return QStringLiteral("Die Datei hat die größte erlaubte Größe erreicht.");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft.");
    default:
        return QStringLiteral("Systemfehler: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString notWritten(const QString& path, const QString& why)
{
    return QStringLiteral("Das Journal „%1“ kann nicht geschrieben werden: %2 Die Buchung "
                          "wurde nicht eingetragen.")
        .arg(path, why);
}

// Closes the journal, and with it gives up the lock, however the run ends.
class Journal
{
public:
    explicit Journal(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666))
    {
    }
    ~Journal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool lockExclusively(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // With a limit on the file size, a write beyond it fails with EFBIG instead of ending the
    // process before it can take the half row back.
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc - 1 != valueCount)
        return fail(QStringLiteral("Erwartet werden %1 Werte, übergeben wurden %2.")
                        .arg(valueCount)
                        .arg(argc - 1));

    QStringList values;
    for (int i = 1; i < argc; ++i)
        values.append(QString::fromUtf8(argv[i]));

    const QString path = journalPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Der Ordner für das Journal „%1“ kann nicht angelegt werden.")
                        .arg(QFileInfo(path).absolutePath()));

    const Journal journal(path);
    struct stat before{};
    if (journal.fd() < 0 || !lockExclusively(journal.fd()) || ::fstat(journal.fd(), &before) != 0)
        return fail(notWritten(path, reason(errno)));

    // Under the lock, so that of two runs on an empty journal only the first writes the title.
    QByteArray text;
    if (before.st_size == 0)
        appendCsvRow(text, titles);
    appendCsvRow(text, values);

    // One write of the whole text, which O_APPEND puts at the end in one piece.
    const ssize_t written = ::write(journal.fd(), text.constData(), size_t(text.size()));
    if (written == text.size())
        return 0;
    const int error = errno;
    const QString why = written >= 0
                            ? QStringLiteral("Es war nur für einen Teil der Zeile Platz.")
                            : reason(error);
    if (::ftruncate(journal.fd(), before.st_size) != 0)
        return fail(notWritten(path, why) +
                    QStringLiteral(" Der angefangene Teil ließ sich nicht wieder entfernen; die "
                                   "letzte Zeile des Journals ist unvollständig."));
    return fail(notWritten(path, why));
}

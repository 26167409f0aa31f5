// Stand-in for the booking script where no AppleScript host exists. It takes the eight values
// of one booking record as its arguments and appends them as one CSV row to a journal,
// buchungen.csv in Umbuchar's data folder (by default ~/.local/share/Umbuchar/buchungen.csv).
// The values are only written, never interpreted.
//
// A row goes into the journal whole or not at all, also when several runs write at once, the
// disk is full or "Abbrechen" ends the run with SIGTERM: a reader of the journal never meets
// half a booking, and a failed run leaves the journal as it found it. Only a regular file is
// written to, so a named pipe or a device at the journal's place never holds the run up.

#include "CsvRow.h"
#include "Datenordner.h"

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
    return datenordner() + QStringLiteral("/buchungen.csv");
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

const QString notRegular = QStringLiteral("Dort liegt keine gewöhnliche Datei.");

// Closes the journal, and with it gives up the lock, however the run ends.
class Journal
{
public:
    // O_NONBLOCK keeps the open from waiting for a reader, should a named pipe lie there.
    explicit Journal(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666))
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

// Whether the open journal is a regular file, which from now on is written to as any file is.
bool isRegularFile(int fd)
{
    struct stat status = {};
    const int flags = ::fcntl(fd, F_GETFL);
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
           ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// What an open that failed says: a folder, a pipe without a reader or a socket is no file.
QString openFailure(int error)
{
    return error == EISDIR || error == ENXIO ? notRegular : reason(error);
}

// Holds back every signal that can be held back while it lives. SIGTERM ends a process in
// the middle of a large write and leaves half a row; held back, it takes effect once the row
// is whole or has been taken back.
class SignalsHeldBack
{
public:
    SignalsHeldBack()
    {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &m_before);
    }
    ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t m_before{};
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
    if (journal.fd() < 0)
        return fail(notWritten(path, openFailure(errno)));
    if (!isRegularFile(journal.fd()))
        return fail(notWritten(path, notRegular));
    struct stat before{};
    if (!lockExclusively(journal.fd()) || ::fstat(journal.fd(), &before) != 0)
        return fail(notWritten(path, reason(errno)));

    // Under the lock, so that of two runs on an empty journal only the first writes the title.
    QByteArray text;
    if (before.st_size == 0)
        appendCsvRow(text, titles);
    appendCsvRow(text, values);

    // One write of the whole text, which O_APPEND puts at the end in one piece.
    const SignalsHeldBack wholeRowFirst;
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

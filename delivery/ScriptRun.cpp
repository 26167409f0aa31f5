#include "ScriptRun.h"

#include "DeliveryError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr qsizetype keptErrorBytes = 4096;
constexpr int shownErrorLines = 5;

#ifdef Q_OS_MACOS
const QByteArray scriptHost = "/usr/bin/osascript";
#endif

QStringList commandLine(const QString& scriptPath, const QStringList& werte)
{
#ifdef Q_OS_MACOS
    return QStringList{QString::fromUtf8(scriptHost), scriptPath} + werte;
#else
    return QStringList{scriptPath} + werte;
#endif
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString startFailure(const QString& scriptPath, int error)
{
    const QString why = error == EACCES  ? QStringLiteral("Es fehlt die Ausführungsberechtigung.")
                        : error == ENOENT ? QStringLiteral("Die Datei oder ihr Interpreter fehlt.")
                        : error == ENOEXEC
                            ? QStringLiteral("Die Datei ist kein ausführbares Programm.")
                            : QStringLiteral("Systemfehler %1.").arg(error);
    return QStringLiteral("Das Buchungsskript „%1“ konnte nicht gestartet werden. %2")
        .arg(shown(scriptPath), why);
}

// The last few lines of what the script wrote to its error output.
QString errorTail(const QByteArray& kept)
{
    QStringList lines = QString::fromUtf8(kept).trimmed().split(u'\n');
    if (lines.size() > shownErrorLines)
        lines = lines.mid(lines.size() - shownErrorLines);
    return lines.join(u'\n').trimmed();
}

QString withErrorOutput(QString message, const QByteArray& kept)
{
    const QString tail = errorTail(kept);
    if (!tail.isEmpty())
        message += QStringLiteral(" Meldung des Skripts:\n") + tail;
    return message;
}

class Pipe
{
public:
    Pipe()
    {
        if (::pipe(m_ends) != 0)
            throw DeliveryError(
                QStringLiteral("Das Buchungsskript konnte nicht gestartet werden: Das System "
                               "stellt keine Verbindung zum Skript bereit."));
        ::fcntl(m_ends[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(m_ends[1], F_SETFD, FD_CLOEXEC);
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    int read() const { return m_ends[0]; }
    int write() const { return m_ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int which)
    {
        if (m_ends[which] >= 0)
            ::close(m_ends[which]);
        m_ends[which] = -1;
    }
    int m_ends[2] = {-1, -1};
};

// Reads the error output to its end, keeping only its last bytes: a script that writes a
// lot must not fill the memory, and the end of what it wrote says most about why it failed.
QByteArray drainKeepingTail(int fd)
{
    QByteArray kept;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return kept;
        kept.append(buffer, got);
        if (kept.size() > keptErrorBytes)
            kept.remove(0, kept.size() - keptErrorBytes);
    }
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

pid_t spawn(const QString& scriptPath, const QStringList& arguments, const Pipe& errorPipe)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size());
    for (const QString& argument : arguments)
        encoded.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe.write(), STDERR_FILENO);

    pid_t pid = -1;
    const QByteArray program = QFile::encodeName(arguments.first());
    const int error = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw DeliveryError(startFailure(scriptPath, error));
    return pid;
}

} // namespace

void runBookingScript(const QString& scriptPath, const QStringList& werte)
{
    Pipe errorPipe;
    const pid_t pid = spawn(scriptPath, commandLine(scriptPath, werte), errorPipe);
    errorPipe.closeWrite();
    const QByteArray errorOutput = drainKeepingTail(errorPipe.read());
    const int status = waitForExit(pid);

    if (status < 0)
        throw DeliveryError(QStringLiteral("Das Ende des Buchungsskripts „%1“ ließ sich nicht "
                                           "abwarten.")
                                .arg(shown(scriptPath)));
    if (WIFSIGNALED(status))
        throw DeliveryError(withErrorOutput(
            QStringLiteral("Das Buchungsskript wurde durch das Signal %1 beendet.")
                .arg(WTERMSIG(status)),
            errorOutput));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw DeliveryError(withErrorOutput(
            QStringLiteral("Das Buchungsskript meldete einen Fehler (Exit-Code %1).")
                .arg(WEXITSTATUS(status)),
            errorOutput));
}

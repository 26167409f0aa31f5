#pragma once

// Booking scripts written as shell scripts, for tests that need one that behaves in a
// particular way. Where osascript runs the script (macOS) they cannot stand in for it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Writes `body` after a "#!/bin/sh" line to `dir`/buchungViaTZ2.scpt and makes it executable;
// gives its path, or the empty text when it could not be written.
inline QString writeShellScript(const QTemporaryDir& dir, const QByteArray& body)
{
    QFile script(dir.filePath("buchungViaTZ2.scpt"));
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return script.fileName();
}

// Ends, when the test ends, the processes whose numbers a script wrote to the file `pidFile`,
// one a line: the children a script left behind must not outlive the test.
class LeftBehind
{
public:
    explicit LeftBehind(QString pidFile) : m_pidFile(std::move(pidFile)) {}
    ~LeftBehind()
    {
        QFile file(m_pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : file.readAll().split('\n')) {
            bool ok = false;
            const int pid = line.trimmed().toInt(&ok);
            if (ok && pid > 0)
                ::kill(pid, SIGKILL);
        }
    }
    LeftBehind(const LeftBehind&) = delete;
    LeftBehind& operator=(const LeftBehind&) = delete;

private:
    QString m_pidFile;
};

// Waits, without letting the event loop run, until the child `pid` has ended: Qt has then not
// yet seen the end. Leaves its status for QProcess to collect. False after ten seconds, and
// false at once where Qt's SIGCHLD handler has already collected the child (ECHILD; macOS,
// where Qt has no pidfd): there the end cannot be held back from Qt, and waiting would only
// spend the ten seconds.
inline bool waitUntilEndedUnseen(int pid)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return false;
        if (info.si_pid == pid)
            return true;
        ::usleep(1000);
    }
    return false;
}

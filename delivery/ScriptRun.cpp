#include "ScriptRun.h"

#include "DeliveryError.h"
#include "ErrorOutput.h"
#include "KeepAwake.h"
#include "Laufsteuerung.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void setCommand(QProcess& process, const QString& scriptPath, const QStringList& werte)
{
    // An absolute path, so that nothing is looked up in PATH.
    const QString script = QFileInfo(scriptPath).absoluteFilePath();
#ifdef Q_OS_MACOS
    process.setProgram(QStringLiteral("/usr/bin/osascript"));
    process.setArguments(QStringList{script} + werte);
#else
    process.setProgram(script);
    process.setArguments(werte);
#endif
}

// The script runs in a process group of its own, so a Ctrl+C in the terminal reaches this
// program alone, which then stops the run the way "Abbrechen" does, instead of killing the
// script in the middle of a booking. Linux ends the script, too, should this program die
// without ending it: the signal comes when the thread that started it ends, and that is the
// user-interface thread, which lives as long as the program. macOS has no such signal; there a
// script whose program was killed runs to its end (the README says so).
void keepFromOutlivingThisProgram(QProcess& process)
{
#ifdef Q_OS_LINUX
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have died before the line above took effect.
        if (::getppid() != program)
            ::_exit(127);
    });
#else
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

// How the system answers whether the child `pid` has ended, asked without collecting its
// status, which stays for QProcess.
enum class Systemauskunft
{
    Laeuft,
    Beendet,
    SchonEingesammelt
};

Systemauskunft askSystem(qint64 pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid == pid ? Systemauskunft::Beendet : Systemauskunft::Laeuft;
    return errno == ECHILD ? Systemauskunft::SchonEingesammelt : Systemauskunft::Laeuft;
}

// QProcess tells why a start failed only as text, "function: message", the message being
// what qt_error_string gives for the system's error number.
bool failedWith(const QProcess& process, int error)
{
    return process.errorString().endsWith(qt_error_string(error));
}

QString startFailure(const QString& scriptPath, const QProcess& process)
{
    if (failedWith(process, E2BIG))
        return QStringLiteral("Die Werte dieser Buchung sind zu lang für einen Lauf des "
                              "Buchungsskripts; die Buchung wurde nicht übergeben.");
    const QString why =
        failedWith(process, EACCES)   ? QStringLiteral("Es fehlt die Ausführungsberechtigung.")
        : failedWith(process, ENOENT) ? QStringLiteral("Die Datei oder ihr Interpreter fehlt.")
        : failedWith(process, ENOEXEC)
            ? QStringLiteral("Die Datei ist kein ausführbares Programm.")
            : QStringLiteral("Das System meldet „%1“.").arg(process.errorString());
    return QStringLiteral("Das Buchungsskript „%1“ konnte nicht gestartet werden. %2")
        .arg(shown(scriptPath), why);
}

// One run of the script, waited for in an event loop of its own.
class ScriptRun
{
public:
    ScriptRun(const QString& scriptPath, const QStringList& werte, const RunLimits& limits)
        : m_scriptPath(scriptPath), m_limits(limits)
    {
        setCommand(m_process, scriptPath, werte);
        keepFromOutlivingThisProgram(m_process);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());

        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_loop,
                         [this] { m_errorTail.append(m_process.readAllStandardError()); });
        // Qt reports the end as soon as the process is gone; it does not wait for the end
        // of the error output, which a child left behind may hold open for long.
        QObject::connect(&m_process, &QProcess::finished, &m_loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_loop,
                         [this](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 m_loop.quit();
                         });

        // Precise, so that a run ended as too long has really had all of its time.
        m_limit.setSingleShot(true);
        m_limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_limit, &QTimer::timeout, &m_loop, [this] { end(Ending::TimedOut); });
        m_grace.setSingleShot(true);
        m_grace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_grace, &QTimer::timeout, &m_process, &QProcess::kill);
    }

    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    void stopOnRequestOf(Laufsteuerung& steuerung)
    {
        QObject::connect(&steuerung, &Laufsteuerung::stoppAngefordert, &m_loop,
                         [this] { end(Ending::Stopped); });
    }

    // Returns once the script has ended, or without starting it when the run was stopped
    // or the application quit first.
    void wait()
    {
        // Started from inside the loop: once the application has begun to quit, the loop
        // returns at once, and no script is started that would only be ended again.
        QMetaObject::invokeMethod(&m_loop, [this] { start(); }, Qt::QueuedConnection);
        {
            // A send behind Saldora's window must not be slowed down by App Nap.
            const KeepAwake awake;
            m_loop.exec();
        }
        // Only the application's end leaves the loop while the script still runs, and then
        // every event loop returns at once: the script is ended without one.
        if (m_process.state() != QProcess::NotRunning)
            endWithoutEventLoop();
        if (m_started)
            m_errorTail.append(m_process.readAllStandardError());
    }

    void throwUnlessDone() const
    {
        if (!m_started)
            throw BookingStopped(BookingStopped::Stand::NichtBegonnen);
        if (m_ending == Ending::Stopped)
            throw BookingStopped(BookingStopped::Stand::Unterbrochen, m_errorTail.readable());
        if (m_ending == Ending::TimedOut)
            throw BookingTimedOut(m_limits.longest, m_errorTail.readable());
        if (m_process.error() == QProcess::FailedToStart)
            throw DeliveryError(startFailure(m_scriptPath, m_process));
        if (m_process.exitStatus() == QProcess::CrashExit)
            // On Unix QProcess gives the number of the signal as the exit code of a crash.
            throw DeliveryError(withScriptMessage(
                QStringLiteral("Das Buchungsskript wurde durch das Signal %1 beendet.")
                    .arg(m_process.exitCode()),
                m_errorTail.readable()));
        if (m_process.exitCode() != 0)
            throw DeliveryError(withScriptMessage(
                QStringLiteral("Das Buchungsskript meldete einen Fehler (Exit-Code %1).")
                    .arg(m_process.exitCode()),
                m_errorTail.readable()));
    }

private:
    enum class Ending { ByItself, Stopped, TimedOut };

    void start()
    {
        if (m_ending != Ending::ByItself) {
            m_loop.quit();
            return;
        }
        m_started = true;
        m_process.start();
        if (m_process.state() == QProcess::NotRunning)
            m_loop.quit();
        else
            m_limit.start(m_limits.longest);
    }

    // A script that has ended by itself keeps its own outcome, also when Qt has not seen the
    // end yet: a booking whose script exited with 0 the instant before "Abbrechen" went
    // through, and is no uncertain one.
    //
    // Qt is asked first, without waiting: its notice of the end may lie unread while this
    // handler holds the event loop. On Linux Qt watches the child through a pidfd, and the
    // system keeps the status until Qt collects it. Elsewhere (macOS) Qt's SIGCHLD handler
    // collects the status at once and writes it into a pipe for Qt to read; the system then
    // has no child of that number left (ECHILD). A child gone like that has ended by itself,
    // and its outcome comes with Qt's notice, which the event loop reads next.
    bool endedByItself()
    {
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0))
            return true;
        return askSystem(m_process.processId()) != Systemauskunft::Laeuft;
    }

    void end(Ending why)
    {
        if (m_ending != Ending::ByItself || (m_started && endedByItself()))
            return;
        m_ending = why;
        if (!m_started) {
            m_loop.quit();
            return;
        }
        m_limit.stop();
        m_process.terminate();
        m_grace.start(m_limits.grace);
    }

    void endWithoutEventLoop()
    {
        if (!endedByItself()) {
            m_ending = Ending::Stopped;
            m_process.terminate();
        }
        if (!m_process.waitForFinished(int(m_limits.grace.count()))) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    QString m_scriptPath;
    RunLimits m_limits;
    QEventLoop m_loop;
    QProcess m_process;
    QTimer m_limit;
    QTimer m_grace;
    ErrorTail m_errorTail;
    bool m_started = false;
    Ending m_ending = Ending::ByItself;
};

} // namespace

void runBookingScript(const QString& scriptPath, const QStringList& werte,
                      Laufsteuerung* steuerung, const RunLimits& limits)
{
    if (steuerung && steuerung->gestoppt())
        throw BookingStopped(BookingStopped::Stand::NichtBegonnen);
    if (!QCoreApplication::instance())
        // Without it no event loop runs, and the wait would never end.
        throw DeliveryError(QStringLiteral("Das Buchungsskript kann nur aus der laufenden "
                                           "Anwendung gestartet werden."));

    ScriptRun run(scriptPath, werte, limits);
    if (steuerung)
        run.stopOnRequestOf(*steuerung);
    run.wait();
    run.throwUnlessDone();
}

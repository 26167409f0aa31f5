// The stand-in's journal takes a booking as one whole row or not at all: runs that write at
// the same time each get their row whole and the title line comes once, and a run that finds
// no room fails and leaves the journal as it was.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The stand-in program with its lock and whole-row write is the one used where no AppleScript
// host exists; on macOS an AppleScript stands in, which osascript runs one booking at a time.
#ifndef Q_OS_MACOS
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray titleLine = "\"datum\",\"datum2\",\"betrag\",\"von_konto\",\"an_konto\",\"art\","
                             "\"name\",\"verwendungszweck\"\n";

// The journal's rule, written apart from the program's: every value in double quotes, an
// inner quote doubled, a line break after the last.
QByteArray csvRow(const QStringList& values)
{
    QStringList quoted;
    for (QString value : values)
        quoted.append('"' + value.replace('"', "\"\"") + '"');
    return quoted.join(',').toUtf8() + '\n';
}

QStringList booking(const QString& name)
{
    return {"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", "Zahlung", name, "Miete"};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
}

// The stand-in, set up to write its journal into `dataHome`/Umbuchar, as Umbuchar's own data
// folder.
void prepare(QProcess& standIn, const QString& dataHome, const QStringList& values)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("UMBUCHAR_DATENORDNER", dataHome + "/Umbuchar");
    standIn.setProcessEnvironment(env);
    standIn.setProgram(QStringLiteral(BOOKING_STANDIN_PATH));
    standIn.setArguments(values);
}

// Watches the file at `path` without pause and sends SIGTERM to `pid` as soon as it has more
// than nothing and less than `full` bytes. True when it did; false when the process ended or
// the file was seen only empty or whole.
bool signalWhileGrowing(const QString& path, pid_t pid, qint64 full)
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < 10000) {
        struct stat seen
        {
        };
        if (::stat(name.constData(), &seen) == 0 && seen.st_size > 0) {
            if (seen.st_size >= full)
                return false;
            ::kill(pid, SIGTERM);
            return true;
        }
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return false;
    }
    return false;
}

// A tmpfs of 64 KiB, mounted for as long as the object lives.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& mountPoint) : m_mountPoint(QFile::encodeName(mountPoint))
    {
        m_mounted = ::mount("tmpfs", m_mountPoint.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_mountPoint;
    bool m_mounted = false;
};

} // namespace
#endif

class TestStandinJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_MACOS
        QSKIP("On macOS the stand-in is an AppleScript, which osascript runs one booking at a "
              "time; the lock and the whole-row write belong to the stand-in program.");
#endif
    }

#ifndef Q_OS_MACOS
    // Two runs at once on an empty journal, fifty times: one title line, and both rows whole,
    // in either order. The long names make a row that is written in pieces likely to tear.
    void concurrentRunsWriteOneTitleAndWholeRows()
    {
        const QStringList first = booking(QString(60000, u'A'));
        const QStringList second = booking(QString(60000, u'B'));
        const QByteArray firstThenSecond = titleLine + csvRow(first) + csvRow(second);
        const QByteArray secondThenFirst = titleLine + csvRow(second) + csvRow(first);

        for (int pair = 0; pair < 50; ++pair) {
            QTemporaryDir dataHome;
            QProcess a;
            QProcess b;
            prepare(a, dataHome.path(), first);
            prepare(b, dataHome.path(), second);
            a.start();
            b.start();
            QVERIFY(a.waitForFinished(30000) && b.waitForFinished(30000));
            QCOMPARE(a.exitCode(), 0);
            QCOMPARE(b.exitCode(), 0);

            const QByteArray journal = contentOf(dataHome.filePath("Umbuchar/buchungen.csv"));
            QVERIFY2(journal == firstThenSecond || journal == secondThenFirst,
                     qPrintable(QStringLiteral("pair %1: %2 bytes, %3 title lines")
                                    .arg(pair)
                                    .arg(journal.size())
                                    .arg(journal.count(titleLine))));
        }
    }

    // "Abbrechen" ends the stand-in with SIGTERM, which may come in the middle of the write of
    // a large row: the row must still be whole or absent, at any size. The signal is sent the
    // moment the journal is seen growing, that is, during the write, many times over.
    void aSignalDuringTheWriteLeavesNoHalfRow()
    {
        const QStringList values(8, QString(120000, u'x'));
        const QByteArray whole = titleLine + csvRow(values);
        int signalledWhileWriting = 0;
        for (int attempt = 0; attempt < 40 && signalledWhileWriting < 5; ++attempt) {
            QTemporaryDir dataHome;
            const QString path = dataHome.filePath("Umbuchar/buchungen.csv");
            QProcess standIn;
            prepare(standIn, dataHome.path(), values);
            standIn.start();
            QVERIFY(standIn.waitForStarted(30000));
            if (signalWhileGrowing(path, pid_t(standIn.processId()), whole.size()))
                ++signalledWhileWriting;
            QVERIFY(standIn.waitForFinished(30000));

            const QByteArray journal = contentOf(path);
            QVERIFY2(journal == whole || journal.isEmpty() || journal == "(fehlt)",
                     qPrintable(QStringLiteral("attempt %1: %2 of %3 bytes")
                                    .arg(attempt)
                                    .arg(journal.size())
                                    .arg(whole.size())));
        }
        if (signalledWhileWriting == 0)
            QSKIP("The journal was never seen half written here, so no signal could be aimed "
                  "at a write.");
    }

    // Only a regular file, or nothing yet, is a journal. A named pipe used to hold the run up
    // until the time limit ended it, and a link to a device swallowed the bookings.
    void somethingElseThanAFileIsNoJournal_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a named pipe that is being read") << "gelesene pipe";
        QTest::newRow("a folder") << "ordner";
        QTest::newRow("a link to /dev/null") << "geraet";
    }

    void somethingElseThanAFileIsNoJournal()
    {
        QFETCH(QString, what);
        QTemporaryDir dataHome;
        const QString path = dataHome.filePath("Umbuchar/buchungen.csv");
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(QDir().mkpath(dataHome.filePath("Umbuchar")));
        int reader = -1;
        if (what.endsWith("pipe"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (what == "gelesene pipe")
            QVERIFY((reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        const auto closeReader = qScopeGuard([reader] {
            if (reader >= 0)
                ::close(reader);
        });
        if (what == "ordner")
            QVERIFY(QDir().mkpath(path));
        if (what == "geraet")
            QVERIFY(QFile::link("/dev/null", path));

        QProcess standIn;
        prepare(standIn, dataHome.path(), booking("Anna"));
        standIn.start();
        const bool ended = standIn.waitForFinished(10000);
        if (!ended)
            standIn.kill();
        QVERIFY2(ended, "the stand-in waited at the journal's place");

        QCOMPARE(standIn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(standIn.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(standIn.readAllStandardError()),
                 QStringLiteral("buchungViaTZ2: Das Journal „%1“ kann nicht geschrieben "
                                "werden: Dort liegt keine gewöhnliche Datei. Die Buchung wurde "
                                "nicht eingetragen.\n")
                     .arg(path));
        if (reader >= 0) {
            char byte = 0;
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0)); // nothing went into the pipe
        }
    }

    // A link to a regular file is that file.
    void aLinkToAFileIsAJournal()
    {
        QTemporaryDir dataHome;
        const QString target = dataHome.filePath("anderswo.csv");
        QVERIFY(QDir().mkpath(dataHome.filePath("Umbuchar")));
        QVERIFY(QFile::link(target, dataHome.filePath("Umbuchar/buchungen.csv")));

        QProcess standIn;
        prepare(standIn, dataHome.path(), booking("Anna"));
        standIn.start();
        QVERIFY(standIn.waitForFinished(30000));
        QCOMPARE(standIn.exitCode(), 0);
        QCOMPARE(contentOf(target), titleLine + csvRow(booking("Anna")));
    }

    // The XDG rules admit only an absolute XDG_DATA_HOME and say to ignore any other: the
    // journal is then where it is without one, below the home folder, and never below the
    // folder the program happens to run in.
    void aRelativeDataHomeIsIgnored()
    {
        QTemporaryDir home;
        QTemporaryDir workingFolder;
        QProcess standIn;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.remove("UMBUCHAR_DATENORDNER");
        env.insert("XDG_DATA_HOME", "daten");
        standIn.setProcessEnvironment(env);
        standIn.setWorkingDirectory(workingFolder.path());
        standIn.setProgram(QStringLiteral(BOOKING_STANDIN_PATH));
        standIn.setArguments(booking("Anna"));
        standIn.start();
        QVERIFY(standIn.waitForFinished(30000));

        QCOMPARE(standIn.exitCode(), 0);
        QCOMPARE(contentOf(home.filePath(".local/share/Umbuchar/buchungen.csv")),
                 titleLine + csvRow(booking("Anna")));
        QVERIFY(!QFileInfo::exists(workingFolder.filePath("daten")));
    }

    // A limit on the file size stands for a full disk and needs no privileges. The stand-in
    // gets EFBIG, or a short write when part of the text still fits.
    void aFullDiskLeavesTheJournalAsItWas_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("reason");

        const QByteArray oneRow = titleLine + csvRow(booking("Anna"));
        QTest::newRow("no room for a byte")
            << oneRow << qint64(0) << "Die Datei hat die größte erlaubte Größe erreicht.";
        QTest::newRow("room for part of the row")
            << oneRow << qint64(10) << "Es war nur für einen Teil der Zeile Platz.";
        QTest::newRow("empty journal, room for part of the title")
            << QByteArray() << qint64(5) << "Es war nur für einen Teil der Zeile Platz.";
    }

    void aFullDiskLeavesTheJournalAsItWas()
    {
        QFETCH(QByteArray, journal);
        QFETCH(qint64, room);
        QFETCH(QString, reason);
        QTemporaryDir dataHome;
        const QString path = dataHome.filePath("Umbuchar/buchungen.csv");
        QVERIFY(QDir().mkpath(dataHome.filePath("Umbuchar")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(journal);
        file.close();

        QProcess standIn;
        prepare(standIn, dataHome.path(), booking("Bert"));
        const rlim_t limit = rlim_t(journal.size() + room);
        standIn.setChildProcessModifier([limit] {
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        });
        standIn.start();
        QVERIFY(standIn.waitForFinished(30000));

        QCOMPARE(standIn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(standIn.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(standIn.readAllStandardError()),
                 QStringLiteral("buchungViaTZ2: Das Journal „%1“ kann nicht geschrieben "
                                "werden: %2 Die Buchung wurde nicht eingetragen.\n")
                     .arg(path, reason));
        QCOMPARE(contentOf(path), journal);
    }

    // A disk that is really full: a tmpfs of 64 KiB, filled but for a few bytes. Mounting it
    // needs root.
    void aReallyFullDiskLeavesTheJournalAsItWas()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        QTemporaryDir dataHome;
        const SmallDisk disk(dataHome.path());
        if (!disk.mounted())
            QSKIP(qPrintable("no tmpfs could be mounted here: " + qt_error_string(errno)));

        const QString path = dataHome.filePath("Umbuchar/buchungen.csv");
        QVERIFY(QDir().mkpath(dataHome.filePath("Umbuchar")));
        const QByteArray journal = titleLine + csvRow(booking(QString(64 * 1024 - 300, u'A')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(journal), journal.size());
        file.close();

        QProcess standIn;
        prepare(standIn, dataHome.path(), booking(QString(2000, u'B')));
        standIn.start();
        QVERIFY(standIn.waitForFinished(30000));

        QCOMPARE(standIn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(standIn.exitCode(), 1);
        const QString message = QString::fromUtf8(standIn.readAllStandardError());
        QVERIFY2(message.startsWith(QStringLiteral("buchungViaTZ2: Das Journal „%1“ kann nicht "
                                                   "geschrieben werden: ")
                                        .arg(path)) &&
                     message.endsWith(" Die Buchung wurde nicht eingetragen.\n"),
                 qPrintable(message));
        QCOMPARE(contentOf(path), journal);
    }
#endif
};

QTEST_GUILESS_MAIN(TestStandinJournal)
#include "tst_standin_journal.moc"

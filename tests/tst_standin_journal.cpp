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
#include <sys/mount.h>
#include <sys/resource.h>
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

// The stand-in, set up to write its journal below `dataHome`.
void prepare(QProcess& standIn, const QString& dataHome, const QStringList& values)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    standIn.setProcessEnvironment(env);
    standIn.setProgram(QStringLiteral(BOOKING_STANDIN_PATH));
    standIn.setArguments(values);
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

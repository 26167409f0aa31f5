// What may be chosen as an export: only a regular file, after links are followed, that fits
// into memory. Everything else gets a sentence that says what is true of it, and a named
// pipe or a device is never opened for reading (a pipe would block the window, a device
// like /dev/zero would be read until memory runs out).
#include "ExportFile.h"
#include "ExportReader.h"
#include "PreviewWithoutRootRights.h"
#include "StoreTexts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString loadError(const QString& path)
{
    try {
        readExport(path);
    } catch (const LoadError& error) {
        return error.message();
    }
    return {};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A listening Unix socket at `path`; the descriptor stays open for the test's lifetime.
bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    if (fd < 0 || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(encoded.cbegin(), encoded.cend(), address.sun_path);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

class TestExportdatei : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each entry makes something at `path` and expects this sentence.
    void refusesWhatIsNoExport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing there") << "missing"
                                       << "Datei %1 ist nicht vorhanden";
        QTest::newRow("a link to nothing")
            << "dangling link"
            << "Die Verknüpfung „%1“ führt zu „%2“, und dort ist nichts vorhanden.";
        QTest::newRow("links in a circle")
            << "loop"
            << "„%1“ lässt sich nicht öffnen: Die Verknüpfungen auf dem Weg dorthin "
               "verweisen im Kreis aufeinander.";
        QTest::newRow("a folder") << "folder"
                                  << "„%1“ ist ein Ordner und keine Exportdatei.";
        QTest::newRow("a link to a folder") << "link to folder"
                                            << "„%1“ ist ein Ordner und keine Exportdatei.";
        QTest::newRow("a named pipe")
            << "fifo"
            << "„%1“ ist eine benannte Pipe und keine Exportdatei. Umbuchar liest nur "
               "gewöhnliche Dateien.";
        QTest::newRow("a link to a named pipe")
            << "link to fifo"
            << "„%1“ ist eine benannte Pipe und keine Exportdatei. Umbuchar "
               "liest nur gewöhnliche Dateien.";
        QTest::newRow("a socket")
            << "socket"
            << "„%1“ ist ein Socket und keine Exportdatei. Umbuchar liest nur "
               "gewöhnliche Dateien.";
        QTest::newRow("a path through a file")
            << "through file"
            << "„%1“ lässt sich nicht öffnen: Ein Teil des Pfades ist kein Ordner.";
    }

    void refusesWhatIsNoExport()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);

        const QString target = path(kind + ".target");
        const QString chosen = path(kind + ".csv");
        QString linkTarget;
        if (kind == u"dangling link") {
            QVERIFY(QFile::link(target, chosen));
            linkTarget = target;
        } else if (kind == u"loop") {
            QVERIFY(QFile::link(path("loop-b.csv"), chosen));
            QVERIFY(QFile::link(chosen, path("loop-b.csv")));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(chosen));
        } else if (kind == u"link to folder") {
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::link(target, chosen));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else if (kind == u"link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            QVERIFY(QFile::link(target, chosen));
        } else if (kind == u"socket") {
            QVERIFY(makeSocket(chosen));
        } else if (kind == u"through file") {
            QVERIFY(writeFile(target, "Datum,Brutto\n"));
            const QString inside = target + "/export.csv";
            QCOMPARE(loadError(inside), expected.arg(shown(inside)));
            return;
        }
        QCOMPARE(loadError(chosen),
                 QString(expected).replace("%1", shown(chosen)).replace("%2", linkTarget));
    }

    void refusesDevices_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("endless zeros") << "/dev/zero";
        QTest::newRow("nothing at all") << "/dev/null";
        QTest::newRow("endless random bytes") << "/dev/urandom";
    }

    void refusesDevices()
    {
        QFETCH(QString, device);
        if (!QFileInfo::exists(device))
            QSKIP("this system has no such device");
        QCOMPARE(loadError(device), "„" + device +
                                        "“ ist eine Gerätedatei und keine Exportdatei. Umbuchar "
                                        "liest nur gewöhnliche Dateien.");
    }

    void aLinkToAnExportIsRead()
    {
        QVERIFY(writeFile(path("echt.csv"), "Datum,Brutto\n1.1.2021,5\n"));
        QVERIFY(QFile::link(path("echt.csv"), path("verknuepft.csv")));
        const Zeilenspeicher store = readExport(path("verknuepft.csv"));
        QCOMPARE(textsOf(store), (QStringList{"Datum,Brutto", "1.1.2021,5"}));
    }

    // A file name whose bytes are no UTF-8 reaches the program with replacement characters, so
    // the name it has cannot be opened: that is what the sentence says, not "nicht vorhanden".
    void aNameThatCannotBeDecodedIsNamedSo()
    {
        const QByteArray rawName = QFile::encodeName(m_dir.path()) + "/K\xE4se.csv";
        const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0 && errno == EILSEQ)
            QSKIP("This file system takes only names in valid UTF-8 (as APFS does).");
        QVERIFY(fd >= 0);
        ::close(fd);
        const QString decoded = QFile::decodeName(rawName);
        QVERIFY(decoded.contains(QChar::ReplacementCharacter));

        const QString error = loadError(decoded);
        ::unlink(rawName.constData()); // QTemporaryDir could not remove it by its decoded name
        QCOMPARE(error, "Der Name „" + shown(decoded) +
                            "“ enthält Zeichen, die sich nicht lesen lassen. Bitte die Datei "
                            "umbenennen und erneut auswählen.");
    }

    void aFolderThatMayNotBeSearchedIsNamed()
    {
        const QString folder = path("verschlossen");
        QVERIFY(QDir().mkpath(folder + "/innen"));
        const QString file = folder + "/innen/export.csv";
        QVERIFY(writeFile(file, "Datum,Brutto\n1.1.2021,5\n"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        const PreviewRun run =
            runPreviewWithoutRootRights(QStringLiteral(VORSCHAU_PATH), {file, "Giro"});
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
        if (!run.skip.isEmpty())
            QSKIP(qPrintable(run.skip));
        QCOMPARE(run.err.trimmed(), "„" + shown(file) + "“ lässt sich nicht öffnen: Der Ordner „" +
                                        shown(folder) + "“ darf nicht durchsucht werden.");
    }

    void aFileLargerThanTheFreeMemoryIsRefusedBeforeReading_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("expected");

        QTest::newRow("the bytes alone do not fit")
            << qint64(2'000'000) << qint64(1'999'999)
            << "Die Datei „%1“ ist zu groß: Sie ist 2 MB groß, und zum Lesen bräuchte Umbuchar "
               "mindestens so viel Arbeitsspeicher; verfügbar sind nur etwa 2 MB.";
        QTest::newRow("gigabytes with one decimal")
            << qint64(4'800'000'000) << qint64(4'000'000'000)
            << "Die Datei „%1“ ist zu groß: Sie ist 4,8 GB groß, und zum Lesen bräuchte Umbuchar "
               "mindestens so viel Arbeitsspeicher; verfügbar sind nur etwa 4,0 GB.";
        QTest::newRow("just the bytes") << qint64(2'000'000) << qint64(2'000'000) << QString();
        QTest::newRow("nothing known about the memory")
            << qint64(2'000'000) << qint64(-1) << QString();
    }

    void aFileLargerThanTheFreeMemoryIsRefusedBeforeReading()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, available);
        QFETCH(QString, expected);

        // Sparse: the size is what counts, not what is written.
        const QString file =
            path(QString::number(size) + "-" + QString::number(available) + ".csv");
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(size));
        sparse.close();

        QString error;
        try {
            (void)openExportFile(file,
                                 available < 0 ? std::nullopt : std::optional<qint64>(available));
        } catch (const LoadError& refused) {
            error = refused.message();
        }
        QCOMPARE(error, expected.isEmpty() ? QString() : expected.arg(shown(file)));
    }

    // The bytes are not all: each line with text costs 24 bytes of notes (where its record
    // lies, and the line of the record after a quoted line break), a run of lines without
    // text 16 bytes in all. So many short lines need several times their size, and empty
    // lines hardly more than theirs. Counted by hand for each file below.
    void theLinesOfAFileCountToo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<QString>("sentence");

        // 1,000 lines of 4 bytes: 4,000 bytes and 1,000 × 24 bytes.
        QTest::newRow("many short lines")
            << "a,b\n" + QByteArray("1,2\n").repeated(999) << qint64(28'000)
            << "Die Datei „%1“ ist zu groß: Sie ist 4 kB groß und hat 1.000 Zeilen, und zum Lesen "
               "bräuchte Umbuchar etwa 28 kB Arbeitsspeicher; verfügbar sind nur etwa 28 kB.";
        // 4 + 20,000 bytes, one line with text (24) and one run of empty ones (16).
        QTest::newRow("empty lines after a header")
            << "a,b\n" + QByteArray("\r\n").repeated(10'000) << qint64(20'044)
            << "Die Datei „%1“ ist zu groß: Sie ist 20 kB groß und hat 10.001 Zeilen, und zum "
               "Lesen bräuchte Umbuchar etwa 20 kB Arbeitsspeicher; verfügbar sind nur etwa "
               "20 kB.";
        // 10 bytes; "a" and "b" each have text, and the blank lines between them
        // (white space only) are one run: 10 + 2 × 24 + 16.
        QTest::newRow("blank lines between")
            << QByteArray("a\n \n\t\n\n\nb\n") << qint64(74)
            << "Die Datei „%1“ ist zu groß: Sie ist 0 kB groß und "
               "hat 6 Zeilen, und zum Lesen bräuchte Umbuchar etwa "
               "0 kB Arbeitsspeicher; verfügbar sind nur etwa 0 kB.";
    }

    void theLinesOfAFileCountToo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, needed);
        QFETCH(QString, sentence);
        const QString file = path(QStringLiteral("zeilen-%1.csv").arg(needed));
        QVERIFY(writeFile(file, bytes));

        const Zeilenspeicher store = readExport(file, needed);
        QVERIFY(store.anzahl() > 1);
        try {
            readExport(file, needed - 1);
            QFAIL("a file was read that needs more memory than there is");
        } catch (const LoadError& refused) {
            QCOMPARE(refused.message(), sentence.arg(shown(file)));
        }
    }

    // A file that is still being written is read as far as it reached when it was opened.
    void aGrowingFileIsReadOnlyToItsSizeAtOpening()
    {
        const QString file = path("waechst.csv");
        QVERIFY(writeFile(file, "Datum,Brutto\n1.1.2021,5\n2.1.20"));
        const Exportdatei opened = openExportFile(file, std::nullopt);
        QCOMPARE(opened.groesse, 30);
        QFile writer(file);
        QVERIFY(writer.open(QIODevice::Append));
        QVERIFY(writer.write("21,6\n3.1.2021,7\n") > 0);
        writer.close();

        const Zeilenspeicher store = readExport(*opened.datei, shown(file), 4, opened.groesse);
        QCOMPARE(textsOf(store), (QStringList{"Datum,Brutto", "1.1.2021,5", "2.1.20"}));
    }

    // The same end to end: the preview tool under an address-space limit finds out how much
    // memory it has and refuses a file it could not hold, instead of failing half-way.
    void aLimitOnTheProcessCountsAsLittleMemory()
    {
#ifdef Q_OS_MACOS
        QSKIP("macOS does not enforce an address-space limit (RLIMIT_AS), so there is nothing "
              "to show.");
#endif
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than the limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer reserves more address space than the limit leaves");
#endif
#endif
        const QString file = path("gross.csv");
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // As large as the limit: what the program itself takes leaves less than that.
        QVERIFY(sparse.resize(qint64(1) << 31));
        sparse.close();

        QProcess process;
        process.setChildProcessModifier([] {
            const rlimit limit{rlim_t(1) << 31, rlim_t(1) << 31};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        process.start(QStringLiteral(VORSCHAU_PATH), {file, QStringLiteral("Giro")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(
            error.startsWith("Die Datei „" + shown(file) + "“ ist zu groß: Sie ist 2,1 GB groß"),
            qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestExportdatei)
#include "tst_exportdatei.moc"

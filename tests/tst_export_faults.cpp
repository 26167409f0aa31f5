// Export files that are broken, strange or gone, read from disk and booked the way a send does
// it: each must end in one German sentence or in the right bookings, and a refused file hands
// over nothing at all.
#include "ExportReader.h"
#include "PreviewWithoutRootRights.h"
#include "buchung_erzeugen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Outcome
{
    QString error;
    QList<QStringList> handedOver;
};

Outcome loadAndBook(const QString& path)
{
    Outcome outcome;
    try {
        const Zeilenspeicher store = readExport(path);
        buchung_erzeugen(QStringLiteral("Giro"), store, [&](const Buchungssatz& satz) {
            outcome.handedOver.append(satz.alsListe());
        });
    } catch (const UmbucharError& error) {
        outcome.error = error.message();
    }
    return outcome;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// CRC-32 as PNG and ZIP use it (reflected, polynomial 0xEDB88320).
quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
    return out;
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// A real 2×2 RGB picture: what lands in the dialog when someone picks the wrong file.
QByteArray smallPng()
{
    const QByteArray header =
        bigEndian32(2) + bigEndian32(2) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray rows = QByteArray("\x00\xFF\x00\x00\x00\xFF\x00", 7) +
                            QByteArray("\x00\x00\x00\xFF\xFF\xFF\xFF", 7);
    const QByteArray zlibStream = qCompress(rows).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", zlibStream) + pngChunk("IEND", {});
}

// A real ZIP archive holding one stored (uncompressed) export, as a mail program might save
// an attachment: the CSV text stands in it plainly, between binary headers.
QByteArray zipWithExport()
{
    const QByteArray name = "export.csv";
    const QByteArray content = "Datum,Brutto,Name\r\n1.1.2021,5,Anna\r\n";
    const quint32 crc = crc32(content);
    const QByteArray sizes =
        littleEndian(crc, 4) + littleEndian(content.size(), 4) + littleEndian(content.size(), 4);
    const QByteArray version = littleEndian(20, 2);
    const QByteArray flagsMethodTimeDate =
        littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0x6000, 2) + littleEndian(0x5221, 2);

    const QByteArray local = littleEndian(0x04034B50, 4) + version + flagsMethodTimeDate + sizes +
                             littleEndian(name.size(), 2) + littleEndian(0, 2) + name + content;
    const QByteArray central = littleEndian(0x02014B50, 4) + version + version +
                               flagsMethodTimeDate + sizes + littleEndian(name.size(), 2) +
                               littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 2) +
                               littleEndian(0, 2) + littleEndian(0, 4) + littleEndian(0, 4) + name;
    const QByteArray end = littleEndian(0x06054B50, 4) + littleEndian(0, 2) + littleEndian(0, 2) +
                           littleEndian(1, 2) + littleEndian(1, 2) +
                           littleEndian(central.size(), 4) + littleEndian(local.size(), 4) +
                           littleEndian(0, 2);
    return local + central + end;
}

constexpr qsizetype tenMegabytes = 10 * 1024 * 1024;

QStringList record(const QString& datum, const QString& betrag, const QString& name,
                   const QString& verwendungszweck = {})
{
    return {datum, datum, betrag, "Unbekannt", "Giro", "Sonstiges", name, verwendungszweck};
}

} // namespace

class TestExportFaults : public QObject
{
    Q_OBJECT

private slots:
    void endsInOneSentenceOrTheRightBookings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<QStringList>>("bookings");

        using Bookings = QList<QStringList>;
        const QString noDatum = "Zeile 1: Die Kopfzeile hat keine Spalte „Datum“.";

        QTest::newRow("a PNG picture") << smallPng() << noDatum << Bookings{};
        QTest::newRow("a ZIP archive with an export inside")
            << zipWithExport() << noDatum << Bookings{};

        QTest::newRow("10 MB header without a line break")
            << "Datum,Brutto," + QByteArray(tenMegabytes, 'x') << QString() << Bookings{};
        QTest::newRow("10 MB record without a line break, refused")
            << "Datum,Brutto\n" + QByteArray(tenMegabytes, 'x')
            << "Zeile 2 hat nur 1 der 2 Spalten der Kopfzeile – ist die Datei vollständig "
               "heruntergeladen?"
            << Bookings{};
#ifndef Q_OS_MACOS
        // Linux takes one argument of a new process up to 32 pages, its NUL included.
        QTest::newRow("10 MB purpose text without a line break, refused")
            << "Datum,Brutto,Verwendungszweck\n1.1.2021,5," + QByteArray(tenMegabytes, 'x')
            << QStringLiteral("Zeile 2: Der Verwendungszweck ist mit %1 Byte zu lang für einen "
                              "Lauf des Buchungsskripts (höchstens %2 Byte).")
                   .arg(tenMegabytes)
                   .arg(32 * sysconf(_SC_PAGESIZE) - 1)
            << Bookings{};
#endif

        // No script run can carry a NUL: the system ends each argument at the first.
        QTest::newRow("NUL bytes inside a name are refused")
            << QByteArray("Datum,Brutto,Name\n1.1.2021,5,A\n2.1.2021,6,B\0C\n", 46)
            << "Zeile 3: Der Name enthält ein Nullzeichen, das sich nicht an das Buchungsskript "
               "übergeben lässt."
            << Bookings{};
        QTest::newRow("NUL bytes after a date make it no date")
            << QByteArray("Datum,Brutto\n1.1.2021\0\0,5\n", 27)
            << "Zeile 2: „1.1.2021␀␀“ ist kein gültiges Datum." << Bookings{};
        QTest::newRow("control characters in a refused value are shown")
            << QByteArray("Datum,Brutto\n1.1.2021,\"5\r\n\t\x7F\x81\"\n")
            << "Zeile 2: „5␊␉␡�“ ist kein gültiger Betrag." << Bookings{};

        // One stray byte makes its own record Windows-1252; the UTF-8 umlauts around it stay.
        QTest::newRow("invalid UTF-8 in the middle of a UTF-8 file")
            << QByteArray("Datum,Brutto,Name\n1.1.2021,5,M\xC3\xBCller\n2.1.2021,6,K\xE4se\n"
                          "3.1.2021,7,J\xC3\xB6rg\n")
            << QString()
            << Bookings{record("01.01.2021", "500", "Müller"), record("02.01.2021", "600", "Käse"),
                        record("03.01.2021", "700", "Jörg")};
        QTest::newRow("byte-order mark with Windows-1252 after it")
            << QByteArray("\xEF\xBB\xBF\"Datum\",\"Brutto\",\"Name\"\r\n"
                          "\"1.1.2021\",\"-5,00\",\"K\xE4se \x80\"\r\n")
            << QString()
            << Bookings{{"01.01.2021", "01.01.2021", "500", "Giro", "Unbekannt", "Sonstiges",
                         "Käse €", ""}};
    }

    void endsInOneSentenceOrTheRightBookings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(QList<QStringList>, bookings);

        QTemporaryDir dir;
        const QString path = writeFile(dir, "export.csv", content);
        QVERIFY(!path.isEmpty());

        const Outcome outcome = loadAndBook(path);
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.handedOver.size(), bookings.size());
        for (qsizetype i = 0; i < bookings.size(); ++i)
            QVERIFY2(outcome.handedOver[i] == bookings[i], qPrintable(QString::number(i)));
    }

    void aFolderIsNoExport()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("export.csv"));
        const QString path = dir.filePath("export.csv");

        const Outcome outcome = loadAndBook(path);
        QCOMPARE(outcome.error, "„" + nativePath(path) + "“ ist ein Ordner und keine Exportdatei.");
        QVERIFY(outcome.handedOver.isEmpty());
    }

    // Through the preview tool, which loads with the same code. root may read any file, so a
    // test run as root takes that right away from the tool (setpriv drops the capabilities
    // that bypass file permissions).
    void aFileWithoutReadPermissionIsRefused()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "export.csv", "Datum,Brutto\n1.1.2021,5\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

        const PreviewRun run =
            runPreviewWithoutRootRights(QStringLiteral(VORSCHAU_PATH), {path, "Giro"});
        if (!run.skip.isEmpty())
            QSKIP(qPrintable(run.skip));

        QVERIFY(run.normalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "Die Datei „" + nativePath(path) +
                              "“ darf nicht gelesen werden: Es fehlt die Leseberechtigung.\n");
    }

    // The file is read once, when it is chosen; what happens to it afterwards must not change
    // what the send hands over.
    void sendingUsesWhatWasLoaded_data()
    {
        QTest::addColumn<QString>("afterLoading");
        QTest::newRow("deleted") << "delete";
        QTest::newRow("overwritten with other bookings") << "overwrite";
        QTest::newRow("replaced by a folder") << "folder";
        QTest::newRow("made unreadable") << "unreadable";
    }

    void sendingUsesWhatWasLoaded()
    {
        QFETCH(QString, afterLoading);
        QTemporaryDir dir;
        const QString path =
            writeFile(dir, "export.csv", "Datum,Brutto,Name\n1.1.2021,5,Anna\n2.1.2021,-6,Bernd\n");
        QVERIFY(!path.isEmpty());
        const Zeilenspeicher store = readExport(path);

        if (afterLoading == u"delete") {
            QVERIFY(QFile::remove(path));
        } else if (afterLoading == u"overwrite") {
            QVERIFY(!writeFile(dir, "export.csv", "Datum,Brutto,Name\n9.9.2029,999,Mallory\n")
                         .isEmpty());
        } else if (afterLoading == u"folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(dir.path()).mkdir("export.csv"));
        } else {
            QVERIFY(QFile::setPermissions(path, {}));
        }

        QList<QStringList> handedOver;
        const qsizetype count = buchung_erzeugen(
            "Giro", store, [&](const Buchungssatz& satz) { handedOver.append(satz.alsListe()); });
        QCOMPARE(count, 2);
        QCOMPARE(handedOver, (QList<QStringList>{record("01.01.2021", "500", "Anna"),
                                                 {"02.01.2021", "02.01.2021", "600", "Giro",
                                                  "Unbekannt", "Sonstiges", "Bernd", ""}}));
    }
};

QTEST_GUILESS_MAIN(TestExportFaults)
#include "tst_export_faults.moc"

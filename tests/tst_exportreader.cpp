#include "ExportReader.h"
#include "Fields.h"
#include "StoreTexts.h"
#include "Windows1252.h"
#include "Zeilenzaehlung.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <unistd.h>

namespace {

Zeilenspeicher readBytes(const QByteArray& bytes, qsizetype chunkSize = 1 << 20)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readExport(buffer, QStringLiteral("Test"), chunkSize);
}

QList<qint64> linesOf(const Zeilenspeicher& store)
{
    QList<qint64> lines;
    for (qsizetype i = 0; i < store.anzahl(); ++i)
        lines.append(store.dateizeile(i));
    return lines;
}

// Reading the plain way: the bytes cut into records one after the other, then each record
// decoded on its own, as UTF-8 where Qt finds it valid and as Windows-1252 where not. What
// the reader does with its blocks of bytes must come to the same records and lines.
std::pair<QStringList, QList<qint64>> readOneByOne(QByteArrayView bytes)
{
    QStringList records;
    QList<qint64> lines;
    QByteArray record;
    qint64 line = 1;
    qint64 recordLine = 1;
    bool inQuotes = false;
    const auto endRecord = [&] {
        QString text = record.isValidUtf8() ? QString::fromUtf8(record) : fromWindows1252(record);
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        records.append(text.first(end));
        lines.append(recordLine);
        record.clear();
        recordLine = line;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            ++line;
            if (inQuotes)
                record.append('\n');
            else
                endRecord();
            continue;
        }
        if (c == '"')
            inQuotes = !inQuotes;
        record.append(c);
    }
    if (!record.isEmpty() || records.isEmpty())
        endRecord();
    return {records, lines};
}

// Hands out its bytes, then fails, like a file on a disk that goes away while it is read.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(QByteArray firstBytes) : m_bytes(std::move(firstBytes)) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_bytes.isEmpty())
            return -1;
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size());
        memcpy(data, m_bytes.constData(), n);
        m_bytes.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

// What the reading must say of each record, beyond its text and line, compared with what
// the plain reading gives.
void compareWithThePlainReading(const QByteArray& bytes, qsizetype chunkSize)
{
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    const auto [records, lines] = readOneByOne(body);
    const Zeilenspeicher store = readBytes(bytes, chunkSize);
    QCOMPARE(textsOf(store), records);
    QCOMPARE(linesOf(store), lines);
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(store.anfuehrungOffen(i), !quotesClosed(records[i].toUtf8()));
        QCOMPARE(store.enthaeltNull(i), records[i].contains(QChar(0)));
    }
}

// The lines of an export counted one byte after the other: a line ends at "\n", "\r\n" or a
// lone "\r"; it has text where a byte is neither a blank nor a line break; lines without text
// one after the other are one run. A line break at the very end starts no line, and no bytes
// at all are one empty line.
struct LineCount
{
    qint64 lines = 0;
    qint64 withText = 0;
    qint64 runs = 0;
};

LineCount countOneByOne(QByteArrayView bytes)
{
    LineCount count;
    bool text = false;
    bool inRun = false;
    qsizetype lineStart = 0;
    const auto endLine = [&] {
        ++count.lines;
        if (text)
            ++count.withText;
        else if (!inRun)
            ++count.runs;
        inRun = !text;
        text = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            endLine();
            lineStart = i + 1;
        } else if (c != ' ' && c != '\t' && c != '\v' && c != '\f') {
            text = true;
        }
    }
    if (lineStart < bytes.size() || count.lines == 0)
        endLine();
    return count;
}

// Bytes picked at random from `pieces`, now and then one of `doubtfulBytes`.
QByteArray randomBytes(std::mt19937& random, int length, const QList<QByteArray>& pieces,
                       QByteArrayView doubtfulBytes)
{
    QByteArray bytes;
    while (bytes.size() < length) {
        if (random() % 60 == 0)
            bytes.append(doubtfulBytes[qsizetype(random() % doubtfulBytes.size())]);
        else
            bytes.append(pieces[qsizetype(random() % pieces.size())]);
    }
    return bytes;
}

} // namespace

class TestExportReader : public QObject
{
    Q_OBJECT

private slots:
    void readsRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QList<qint64>>("lines");

        using L = QList<qint64>;
        QTest::newRow("empty file gives one empty header")
            << QByteArray() << QStringList{""} << L{1};
        QTest::newRow("header without line break")
            << QByteArray("Datum,Name") << QStringList{"Datum,Name"} << L{1};
        QTest::newRow("final line break adds no record")
            << QByteArray("a\nb\n") << QStringList{"a", "b"} << L{1, 2};
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"} << L{1, 2};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"} << L{1, 2};
        QTest::newRow("empty line is a record of its own")
            << QByteArray("a\n\nb") << QStringList{"a", "", "b"} << L{1, 2, 3};
        QTest::newRow("blanks-only line becomes empty")
            << QByteArray("a\n  \t \nb") << QStringList{"a", "", "b"} << L{1, 2, 3};
        QTest::newRow("trailing white space goes, leading stays")
            << QByteArray("  a  \t\r\nb") << QStringList{"  a", "b"} << L{1, 2};
        QTest::newRow("quotes are kept")
            << QByteArray("x, \"y \"  ") << QStringList{"x, \"y \""} << L{1};
        QTest::newRow("quoted CRLF belongs to the value as one LF")
            << QByteArray("a,\"x\r\ny\",b\r\nc") << QStringList{"a,\"x\ny\",b", "c"} << L{1, 3};
        QTest::newRow("quoted lone CR belongs to the value")
            << QByteArray("\"x\ry\"\nz") << QStringList{"\"x\ny\"", "z"} << L{1, 3};
        QTest::newRow("doubled quotes do not end the quoted value")
            << QByteArray("\"a\"\"\nb\"\nc") << QStringList{"\"a\"\"\nb\"", "c"} << L{1, 3};
        QTest::newRow("unclosed quote runs to the end of the file")
            << QByteArray("h\n\"a\nb\n") << QStringList{"h", "\"a\nb"} << L{1, 2};
        QTest::newRow("UTF-8 byte-order mark is dropped")
            << QByteArray("\xEF\xBB\xBF\"Datum\"\n\"1\"") << QStringList{"\"Datum\"", "\"1\""}
            << L{1, 2};
        QTest::newRow("UTF-8 umlauts")
            << QByteArray("M\xC3\xBCller \xE2\x82\xAC") << QStringList{"Müller €"} << L{1};
        QTest::newRow("not UTF-8 is read as Windows-1252")
            << QByteArray("K\xE4se\r\n\x80 \x84x\x93") << QStringList{"Käse", "€ „x“"} << L{1, 2};
        QTest::newRow("invalid UTF-8 makes only its own record Windows-1252")
            << QByteArray("Caf\xC3\xA9\nK\xE4se\n\xC3\xBC\xFC\n\xC3\xBC")
            << QStringList{"Café", "Käse", "Ã¼ü", "ü"} << L{1, 2, 3, 4};
        QTest::newRow("a quoted line break keeps its record in one encoding")
            << QByteArray("\"M\xC3\xBC\r\nK\xE4se\",\xC3\xA4\r\nx")
            << QStringList{"\"MÃ¼\nKäse\",Ã¤", "x"} << L{1, 3};
        QTest::newRow("byte-order mark with Windows-1252 after it")
            << QByteArray("\xEF\xBB\xBFK\xE4se") << QStringList{"Käse"} << L{1};
        QTest::newRow("truncated UTF-8 at the end is Windows-1252")
            << QByteArray("a\xC3") << QStringList{"aÃ"} << L{1};
        QTest::newRow("NUL bytes are kept")
            << QByteArray("a\0b\nc", 5) << QStringList{QString::fromUtf8("a\0b", 3), "c"}
            << L{1, 2};
        QTest::newRow("byte-order mark inside the file is a character")
            << QByteArray("a\n\xEF\xBB\xBF"
                          "b")
            << QStringList{"a", QChar(0xFEFF) + QString("b")} << L{1, 2};
    }

    void readsRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, records);
        QFETCH(QList<qint64>, lines);

        const Zeilenspeicher store = readBytes(bytes);
        QCOMPARE(textsOf(store), records);
        QCOMPARE(linesOf(store), lines);
        QCOMPARE(store.anz_zeilen(), records.size() - 1);
    }

    // Reading goes in pieces; where a piece ends must not change a thing: not a "\r\n", a
    // UTF-8 character or the byte-order mark cut in two.
    void pieceBoundariesDoNotMatter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray(
            "\xEF\xBB\xBF\"D\xC3\xA4tum\",\"\xE2\x82\xAC\r\n"
            "x\"\r\n\xF0\x9F\x92\xB6,\r\r\n\xC3\xBC\n\xEF\xBB\xBF\xEF\xBB\xBF");
        QTest::newRow("Windows-1252") << QByteArray("\xEF\xBB\xBF\xE4\r\n\"a\rb\",\xFC\r\n\r");
    }

    void pieceBoundariesDoNotMatter()
    {
        QFETCH(QByteArray, bytes);
        const Zeilenspeicher whole = readBytes(bytes);
        for (qsizetype chunkSize = 1; chunkSize <= 9; ++chunkSize) {
            const Zeilenspeicher pieces = readBytes(bytes, chunkSize);
            QCOMPARE(textsOf(pieces), textsOf(whole));
            QCOMPARE(linesOf(pieces), linesOf(whole));
        }
    }

    // Random files of quotes, commas, line breaks, blanks (two beyond ASCII, which a record
    // loses at its end as well) and characters of one to four UTF-8 bytes, now and then with a
    // byte that may break the UTF-8, read in pieces of several sizes: records, lines and
    // characters must come out as the plain reading gives them, wherever a piece or a
    // block of the reading ends.
    void readsWhatThePlainReadingReads()
    {
        // clang-format off
        const QStringList pieces = {"\"", "\"", ",", ",", "\r", "\n", "\n", " ", "\t", "a", "a",
                                    "aaaaaaa", "\u00e4", "\u20ac", "\ufeff", "\u00a0", "\u3000",
                                    QString::fromUtf8("\xF0\x9F\x92\xB6"), QString(QChar(0))};
        // clang-format on
        const QByteArray doubtfulBytes("\x80\xBF\xC0\xC1\xC2\xE0\xED\xA0\x9F\xF0\xF4\x90\x8F"
                                       "\xF5\xFF");
        std::mt19937 random(20240103);
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes;
            const int length = int(random() % 300);
            while (bytes.size() < length) {
                if (random() % 60 == 0)
                    bytes.append(doubtfulBytes[qsizetype(random() % doubtfulBytes.size())]);
                else
                    bytes.append(pieces[qsizetype(random() % pieces.size())].toUtf8());
            }

            QByteArrayView body(bytes);
            if (body.startsWith("\xEF\xBB\xBF"))
                body = body.sliced(3);
            const auto [records, lines] = readOneByOne(body);

            for (const qsizetype chunkSize :
                 {qsizetype(1), qsizetype(3), qsizetype(17), qsizetype(1) << 20}) {
                const Zeilenspeicher store = readBytes(bytes, chunkSize);
                QCOMPARE(textsOf(store), records);
                QCOMPARE(linesOf(store), lines);
                // What the reader tells of each record's quotes and NULs, the record shows.
                for (qsizetype i = 0; i < records.size(); ++i) {
                    QCOMPARE(store.anfuehrungOffen(i), !quotesClosed(records[i].toUtf8()));
                    QCOMPARE(store.enthaeltNull(i), records[i].contains(QChar(0)));
                }
            }
        }
    }

    // Reading looks at 64 bytes at a time. Whatever stands across the edge of such a block
    // (a "\r\n", a quote, a character of several bytes, a cut-off one, a record's end) must
    // be read as the plain reading reads it: each case is tried at every place from a few
    // bytes before the first and the second edge to a few after, with "x" in front.
    void blockEdgesDoNotMatter_data()
    {
        QTest::addColumn<QByteArray>("across");
        QTest::newRow("CRLF") << QByteArray("a\r\nb");
        QTest::newRow("lone CR, then LF") << QByteArray("a\r\r\nb");
        QTest::newRow("quoted CRLF") << QByteArray("\"a\r\nb\"\r\nc");
        QTest::newRow("quoted lone CR") << QByteArray("\"a\rb\"\nc");
        QTest::newRow("quote, break") << QByteArray("\"\"\n\"\n");
        QTest::newRow("two bytes") << QByteArray("\xC3\xA4\xC3\xBC\n");
        QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC\xE2\x82\xAC\n");
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x92\xB6\xF0\x9F\x92\xB6\n");
        QTest::newRow("cut off by a break") << QByteArray("\xE2\x82\r\n\xAC");
        QTest::newRow("cut off by a quoted break") << QByteArray("\"\xE2\x82\r\n\xAC\"");
        QTest::newRow("stray continuation") << QByteArray("a\xBF\xBF"
                                                          "b\n\xC3\xA4");
        QTest::newRow("Windows-1252") << QByteArray("K\xE4se\r\n\xC3\xA4");
        QTest::newRow("NUL") << QByteArray(" \0\n\0", 4);
        QTest::newRow("blanks at the end") << QByteArray("a \t\xC2\xA0\r\n  \r\n");
    }

    void blockEdgesDoNotMatter()
    {
        QFETCH(QByteArray, across);
        for (const qsizetype edge : {qsizetype(64), qsizetype(128)}) {
            for (qsizetype before = edge - 10; before <= edge + 2; ++before) {
                const QByteArray bytes = QByteArray(before, 'x') + across;
                compareWithThePlainReading(bytes, qsizetype(1) << 20);
                compareWithThePlainReading(bytes, 7);
                compareWithThePlainReading("\xEF\xBB\xBF" + bytes, qsizetype(1) << 20);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // Long random files of the same kind, mostly long plain runs with now and then a special
    // byte, so that blocks of every sort meet: those with nothing special, those with a
    // character beyond ASCII only, those with line breaks.
    void readsLongFilesAsThePlainReadingDoes()
    {
        const QList<QByteArray> pieces = {"\"",
                                          "\",\"",
                                          "\r\n",
                                          "\n",
                                          "\r",
                                          " ",
                                          "\t",
                                          QByteArray(40, 'a'),
                                          QByteArray(70, 'b'),
                                          "\xC3\xA4",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x92\xB6",
                                          "\xC2\xA0",
                                          QByteArray(1, '\0')};
        const QByteArrayView doubtfulBytes("\x80\xBF\xC0\xC1\xC2\xE0\xED\xA0\x9F\xF0\xF4"
                                           "\x90\x8F\xF5\xFF");
        std::mt19937 random(20261213);
        for (int round = 0; round < 300; ++round) {
            const QByteArray bytes =
                randomBytes(random, int(random() % 2000), pieces, doubtfulBytes);
            for (const qsizetype chunkSize : {qsizetype(13), qsizetype(1) << 20}) {
                compareWithThePlainReading(bytes, chunkSize);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // The lines the memory guard counts while the bytes come in, in pieces of any size, are
    // those of a count one byte after the other; the pieces and blocks may cut a "\r\n" or
    // a line of blanks anywhere.
    void countsLinesAsAPlainCountDoes()
    {
        const QList<QByteArray> pieces = {"\r",
                                          "\n",
                                          "\r\n",
                                          " ",
                                          "\t",
                                          "\v",
                                          "\f",
                                          "a",
                                          QByteArray(30, ' '),
                                          QByteArray(50, 'c'),
                                          "\xC3\xA4",
                                          QByteArray(1, '\0')};
        std::mt19937 random(13122026);
        for (int round = 0; round < 400; ++round) {
            const QByteArray bytes = randomBytes(random, int(random() % 700), pieces, "\x0B\x0E");
            const LineCount expected = countOneByOne(bytes);
            for (const qsizetype chunkSize :
                 {qsizetype(1), qsizetype(2), qsizetype(63), qsizetype(64), qsizetype(1) << 20}) {
                Zeilenzaehlung zaehlung;
                for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
                    zaehlung.feed(QByteArrayView(bytes).sliced(at).first(
                        std::min(chunkSize, bytes.size() - at)));
                zaehlung.finish();
                QCOMPARE(zaehlung.zeilen(), expected.lines);
                QCOMPARE(zaehlung.zeilenMitText(), expected.withText);
                QCOMPARE(zaehlung.leerlaeufe(), expected.runs);
            }
        }
    }

    // Where UTF-8 ends and Windows-1252 begins: a record is read as UTF-8 exactly when Qt
    // finds it valid UTF-8.
    void readsUtf8ExactlyWhenItIsValid_data()
    {
        QTest::addColumn<QByteArray>("sequence");
        const QList<QByteArray> sequences = {"\xC2\x80",
                                             "\xDF\xBF",
                                             "\xC0\x80",
                                             "\xC1\xBF",
                                             "\xE0\xA0\x80",
                                             "\xE0\x9F\xBF",
                                             "\xED\x9F\xBF",
                                             "\xED\xA0\x80",
                                             "\xEE\x80\x80",
                                             "\xEF\xBF\xBF",
                                             "\xEF\xB7\x90",
                                             "\xF0\x90\x80\x80",
                                             "\xF0\x8F\xBF\xBF",
                                             "\xF4\x8F\xBF\xBF",
                                             "\xF4\x90\x80\x80",
                                             "\xF5\x80\x80\x80",
                                             "\xF8\x88\x80\x80\x80",
                                             "\xFF",
                                             "\x80",
                                             "\xC3",
                                             "\xE2\x82",
                                             "\xE2\x82\x41",
                                             "\xF0\x9F\x92",
                                             "\xC3\xC3\xA4"};
        for (const QByteArray& sequence : sequences)
            QTest::newRow(sequence.toHex(' ').constData()) << sequence;
    }

    void readsUtf8ExactlyWhenItIsValid()
    {
        QFETCH(QByteArray, sequence);
        const QByteArray record = "Caf\xC3\xA9,\"" + sequence + "\"";
        const QString expected = QByteArrayView(record).isValidUtf8() ? QString::fromUtf8(record)
                                                                      : fromWindows1252(record);
        const Zeilenspeicher store = readBytes("K\xC3\xA4se\r\n" + record + "\r\n\xC3\xBC");
        QCOMPARE(textsOf(store), (QStringList{"Käse", expected, "ü"}));
    }

    // What the store tells of each record: its bytes as the file has them (trimmed, a quoted
    // line break as one "\n"), whether they are Windows-1252, whether the record is empty,
    // its line, its NUL and its open quote. Empty records in runs must not shift the records
    // after them.
    void storeTellsOfEachRecord()
    {
        const QByteArray bytes("\xEF\xBB\xBF"
                               "Datum,Name\r\n"             // 0, line 1
                               "1,K\xE4se\r\n"              // 1, line 2, Windows-1252
                               "\r\n"                       // 2, line 3, empty
                               "  \t\n"                     // 3, line 4, white space only
                               "2,\"a\r\nb\"\r"             // 4, lines 5 and 6
                               "3,M\xC3\xBCller \xC2\xA0\n" // 5, line 7, ends in a no-break space
                               "4,x\0y\n"                   // 6, line 8, a NUL
                               "\n"                         // 7, line 9, empty
                               "6,\xE4\xA0\n" // 8, line 10, Windows-1252 no-break space
                               "5,\"offen",   // 9, line 11, no line break at the end
                               71);
        struct Expected
        {
            QByteArray bytes;
            bool windows1252;
            qint64 line;
            bool nul;
            bool open;
        };
        const QList<Expected> expected = {
            {"Datum,Name", false, 1, false, false},
            {"1,K\xE4se", true, 2, false, false},
            {"", false, 3, false, false},
            {"", false, 4, false, false},
            {"2,\"a\nb\"", false, 5, false, false},
            {"3,M\xC3\xBCller", false, 7, false, false},
            {QByteArray("4,x\0y", 5), false, 8, true, false},
            {"", false, 9, false, false},
            {"6,\xE4", true, 10, false, false},
            {"5,\"offen", false, 11, false, true},
        };
        for (const qsizetype chunkSize : {qsizetype(1), qsizetype(5), qsizetype(1) << 20}) {
            const Zeilenspeicher store = readBytes(bytes, chunkSize);
            QCOMPARE(store.anzahl(), expected.size());
            QCOMPARE(store.anz_zeilen(), expected.size() - 1);
            // Backwards as well: a look-up must not depend on the record looked at before.
            for (qsizetype k = 0; k < 2 * expected.size(); ++k) {
                const qsizetype i = k < expected.size() ? k : 2 * expected.size() - 1 - k;
                const Expected& e = expected[i];
                QCOMPARE(store.satz(i).bytes, QByteArrayView(e.bytes));
                QCOMPARE(store.satz(i).windows1252, e.windows1252);
                QCOMPARE(store.istLeerzeile(i), e.bytes.isEmpty());
                QCOMPARE(store.dateizeile(i), e.line);
                QCOMPARE(store.enthaeltNull(i), e.nul);
                QCOMPARE(store.anfuehrungOffen(i), e.open);
            }
            QCOMPARE(store.zeile(1), u"1,Käse");
            QCOMPARE(store.zeile(8), u"6,ä");
        }
    }

    // A record given as text is kept as UTF-8 and comes back as it was given.
    void storeKeepsAppendedTexts()
    {
        Zeilenspeicher store;
        store.anhaengen(QStringLiteral("Datum,Name"), 1);
        store.anhaengen(QString(), 2);
        store.anhaengen(QStringLiteral("1.1.2021,\"M\u00fcller \u20ac"), 5);
        QCOMPARE(textsOf(store), (QStringList{"Datum,Name", "", "1.1.2021,\"Müller €"}));
        QCOMPARE(store.dateizeile(1), 2);
        QCOMPARE(store.dateizeile(2), 5);
        QVERIFY(store.istLeerzeile(1));
        QVERIFY(store.anfuehrungOffen(2));
        QVERIFY(!store.anfuehrungOffen(0));
    }

    void readsAFileByPath()
    {
        const Zeilenspeicher store =
            readExport(QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv"));
        QCOMPARE(store.anz_zeilen(), 4);
        QVERIFY(store.zeile(0).startsWith(u"\"Datum\",\"Uhrzeit\""));
        QCOMPARE(linesOf(store), (QList<qint64>{1, 2, 3, 5, 6}));
    }

    void refusesWhatIsNoReadableFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("fehlt.csv");
        try {
            readExport(missing);
            QFAIL("a missing file was read");
        } catch (const LoadError& error) {
            QCOMPARE(error.message(),
                     "Datei " + QDir::toNativeSeparators(missing) + " ist nicht vorhanden");
        }
        QVERIFY_THROWS_EXCEPTION(LoadError, readExport(dir.path()));
    }

    void refusesAFileWithoutReadPermission()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file whatever its permissions");
        QTemporaryDir dir;
        QFile file(dir.filePath("gesperrt.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Datum,Brutto\n");
        file.close();
        QVERIFY(file.setPermissions({}));
        QVERIFY_THROWS_EXCEPTION(LoadError, readExport(file.fileName()));
    }

    void failedReadLeavesTheStoreAsItWas()
    {
        Zeilenspeicher store = readBytes("alt\nzwei");
        FailingDevice device("neu\nmehr\n");
        device.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(LoadError, store = readExport(device, "Test", 4));
        QCOMPARE(textsOf(store), (QStringList{"alt", "zwei"}));
        QCOMPARE(store.anz_zeilen(), 1);
    }
};

QTEST_APPLESS_MAIN(TestExportReader)
#include "tst_exportreader.moc"

// The rows the preview tool and the stand-in script write.
#include "CsvRow.h"

#include <QTest>

#include <random>

namespace {

// The row written the plain way: each value through QString::toUtf8, its quotes doubled.
QByteArray plainRow(const QStringList& values)
{
    QByteArrayList quoted;
    for (const QString& value : values)
        quoted.append('"' + value.toUtf8().replace("\"", "\"\"") + '"');
    return quoted.join(',') + '\n';
}

QByteArray rowOf(const QStringList& values)
{
    QByteArray row;
    appendCsvRow(row, values);
    return row;
}

} // namespace

class TestCsvRow : public QObject
{
    Q_OBJECT

private slots:
    void writesQuotedUtf8_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("row");

        QTest::newRow("plain") << QStringList{"a", "b"} << QByteArray("\"a\",\"b\"\n");
        QTest::newRow("empty value") << QStringList{""} << QByteArray("\"\"\n");
        QTest::newRow("no values") << QStringList{} << QByteArray("\n");
        QTest::newRow("inner quotes doubled")
            << QStringList{"Fahrrad \"Stadtflitzer\""}
            << QByteArray("\"Fahrrad \"\"Stadtflitzer\"\"\"\n");
        QTest::newRow("comma and line break stay inside")
            << QStringList{"Müller, Jörg", "zwei\nZeilen"}
            << QByteArray("\"M\xC3\xBCller, J\xC3\xB6rg\",\"zwei\nZeilen\"\n");
        QTest::newRow("two, three and four bytes")
            << QStringList{QString::fromUtf8("ß€\xF0\x9F\x92\xB6")}
            << QByteArray("\"\xC3\x9F\xE2\x82\xAC\xF0\x9F\x92\xB6\"\n");
        QTest::newRow("quote after eight plain characters")
            << QStringList{"abcdefgh\"ijklmnop\"qrstuvw"}
            << QByteArray("\"abcdefgh\"\"ijklmnop\"\"qrstuvw\"\n");
        QTest::newRow("umlaut after many plain characters")
            << QStringList{"Zahlung im Einzugsverfahren für Käse"}
            << QByteArray("\"Zahlung im Einzugsverfahren f\xC3\xBCr K\xC3\xA4se\"\n");
        QTest::newRow("lone surrogates become question marks")
            << QStringList{QString(QChar(0xD83D)), QStringLiteral("x") + QChar(0xDC36) + "y",
                           QStringLiteral("abcdefghij") + QChar(0xD83D)}
            << QByteArray("\"?\",\"x?y\",\"abcdefghij?\"\n");
    }

    void writesQuotedUtf8()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, row);
        QCOMPARE(rowOf(values), row);
        QCOMPARE(plainRow(values), row);
    }

    // Plain stretches go eight characters at a time, and a value's last few with the eight
    // that end it; wherever a quote, an umlaut or a surrogate falls, the row must be the one
    // the plain way writes. Every other round is mostly plain, as real values are, so that
    // the end of a value is often plain and sometimes not.
    void writesWhatThePlainWayWrites()
    {
        const QString alphabet = QStringLiteral("a,b \"\u00e4\u20ac") + QChar(0xD83D) + QChar(0xDCB6);
        const qsizetype plainLetters = 4; // the first four
        std::mt19937 random(20240103);
        for (int round = 0; round < 10000; ++round) {
            const bool mostlyPlain = round % 2 == 0;
            QStringList values;
            const int count = int(random() % 4);
            for (int v = 0; v < count; ++v) {
                QString value;
                const int length = int(random() % 40);
                for (int i = 0; i < length; ++i) {
                    const bool plain = mostlyPlain && random() % 8 != 0;
                    value.append(alphabet[qsizetype(random() % (plain ? plainLetters
                                                                       : alphabet.size()))]);
                }
                values.append(value);
            }
            QCOMPARE(rowOf(values), plainRow(values));
        }
    }

    void appendsBehindWhatIsThere()
    {
        QByteArray out = "datum,betrag\n";
        appendCsvRow(out, QStringList{"01.02.2021", "500"});
        const QStringView views[] = {u"02.02.2021", u"600"};
        appendCsvRow(out, views);
        QCOMPARE(out, "datum,betrag\n\"01.02.2021\",\"500\"\n\"02.02.2021\",\"600\"\n");
    }
};

QTEST_APPLESS_MAIN(TestCsvRow)
#include "tst_csvrow.moc"

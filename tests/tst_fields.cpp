#include "Fields.h"
#include "RecordCutter.h"
#include "RecordSplitter.h"

#include <QTest>

#include <algorithm>
#include <random>

namespace {

// Cutting the plain way, one character after the other: what the block-wise cutting must
// find too.
QStringList cutOneByOne(QStringView record, qsizetype limit, char16_t separator)
{
    QStringList fields;
    bool inQuotes = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < record.size() && fields.size() < limit; ++i) {
        if (record[i] == u'"') {
            inQuotes = !inQuotes;
        } else if (record[i] == separator && !inQuotes) {
            fields.append(record.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    if (fields.size() < limit)
        fields.append(record.sliced(start).toString());
    return fields;
}

// A value as an export writes it: in quotes, with a quote inside doubled, or without quotes
// where it holds neither a quote nor a comma.
QString asField(const QString& value, bool quoted)
{
    if (!quoted && !value.contains(u'"') && !value.contains(u','))
        return value;
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void cutsAtCommasOutsideQuotes_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("values");

        QTest::newRow("plain") << "a,b,c" << 99 << QStringList{"a", "b", "c"};
        QTest::newRow("blank after comma stays") << "x, y" << 99 << QStringList{"x", " y"};
        QTest::newRow("text outside the quotes stays")
            << "\"Datum\", \"Name\"" << 99 << QStringList{"Datum", " Name"};
        QTest::newRow("quoted comma") << "\"-1.234,56\",x" << 99 << QStringList{"-1.234,56", "x"};
        QTest::newRow("doubled quote is one quote")
            << "\"Buch \"\"Faust\"\"\",x" << 99 << QStringList{"Buch \"Faust\"", "x"};
        QTest::newRow("quoted empty value") << "\"\",\"\"" << 99 << QStringList{"", ""};
        QTest::newRow("empty fields") << ",," << 99 << QStringList{"", "", ""};
        QTest::newRow("trailing comma") << "a," << 99 << QStringList{"a", ""};
        QTest::newRow("empty record") << "" << 99 << QStringList{""};
        QTest::newRow("line break in a quoted value")
            << "\"a\nb\",c" << 99 << QStringList{"a\nb", "c"};
        QTest::newRow("stops at the limit") << "a,b,c,d" << 2 << QStringList{"a", "b"};
        QTest::newRow("unclosed quote takes the rest")
            << "a,\"b,c" << 99 << QStringList{"a", "b,c"};
        QTest::newRow("long record of the current format")
            << "\"03.01.2024\",\"Müller, Jörg\",\"-1.234,56\",\"Fahrrad \"\"Stadtflitzer\"\", 28\","
               "\"\",\"Soll\""
            << 99 << QStringList{"03.01.2024", "Müller, Jörg",
                                 "-1.234,56",  "Fahrrad \"Stadtflitzer\", 28",
                                 "",           "Soll"};
        QTest::newRow("quoted comma across sixteen characters")
            << "\"abcdefghijklmnopqrstu,vwxyz\",x" << 99
            << QStringList{"abcdefghijklmnopqrstu,vwxyz", "x"};
        QStringList many;
        for (int k = 0; k < 70; ++k)
            many.append(QString::number(k));
        QTest::newRow("more fields than room is made for at first")
            << many.join(u',') << 99 << many;
        QTest::newRow("limit reached in a long record")
            << "aaaaaaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbbbbbbb,c" << 2
            << QStringList{"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb"};
    }

    void cutsAtCommasOutsideQuotes()
    {
        QFETCH(QString, record);
        QFETCH(int, limit);
        QFETCH(QStringList, values);

        RawFields fields;
        const QByteArray bytes = record.toUtf8();
        cutFields(bytes, limit, fields);
        QStringList texts;
        QStringList views;
        for (QByteArrayView field : fields) {
            texts.append(QString::fromUtf8(fieldText(field)));
            QByteArray scratch;
            views.append(QString::fromUtf8(fieldValue(field, scratch)));
        }
        QCOMPARE(texts, values);
        QCOMPARE(views, values);
    }

    // The cutting looks at 32 or 64 bytes at a time; wherever quotes and separators fall
    // relative to those blocks, it must find the fields a walk through the record finds. Both
    // separators stand in every record, so each is also a plain character to the other.
    void cutsLikeAWalkThroughTheRecord_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::newRow("comma") << QChar(u',');
        QTest::newRow("semicolon") << QChar(u';');
    }

    void cutsLikeAWalkThroughTheRecord()
    {
        QFETCH(QChar, separator);
        const QString alphabet = QStringLiteral("\",,;;ab\u00e4 ");
        std::mt19937 random(20240103);
        RawFields fields;
        for (int round = 0; round < 20000; ++round) {
            QString record;
            const int length = int(random() % 200);
            for (int i = 0; i < length; ++i)
                record.append(alphabet[qsizetype(random() % alphabet.size())]);
            const qsizetype limit = 1 + qsizetype(random() % 120);

            const QByteArray bytes = record.toUtf8();
            const char separatorByte = char(separator.unicode());
            cutFields(bytes, limit, fields, separatorByte);
            QStringList found;
            for (QByteArrayView field : fields)
                found.append(QString::fromUtf8(field));
            const QStringList walked = cutOneByOne(record, limit, separator.unicode());
            QCOMPARE(found, walked);

            // Some of the first `limit` columns, as cutColumns keeps them.
            QList<qsizetype> columns;
            for (qsizetype column = 1; column <= limit; ++column)
                if (random() % 4 == 0)
                    columns.append(column);
            // Also where the bytes after the record may be read: quotes and separators there
            // belong to no field of it.
            const QByteArray followed = bytes + QByteArray(64, '"') + QByteArray(64, separatorByte);
            const QByteArrayView inPlace(followed.constData(), bytes.size());
            for (const char* readableEnd : {static_cast<const char*>(nullptr),
                                            followed.constData() + followed.size()}) {
                cutColumns(readableEnd ? inPlace : QByteArrayView(bytes), columns, fields,
                           separatorByte, readableEnd);
                QCOMPARE(fields.size(), columns.size());
                for (qsizetype k = 0; k < columns.size(); ++k) {
                    const qsizetype at = columns[k] - 1;
                    QCOMPARE(QString::fromUtf8(fields[k]),
                             at < walked.size() ? walked[at] : QString());
                    // A field the record does not reach is null, one it reaches is not.
                    QCOMPARE(fields[k].isNull(), at >= walked.size());
                }
            }
        }
    }

    // A value is taken from the record in one piece where it is short and ASCII (and given as
    // its bytes where it is ASCII at all), and decoded otherwise; its text must come out the same either way, whatever its length (around
    // the 16 and 32 bytes taken at once), quotes, characters or place in the store (the last
    // record ends where the store's bytes end), in UTF-8 and in Windows-1252.
    void cutterGivesEveryValueAsWritten_data()
    {
        QTest::addColumn<bool>("windows1252");
        QTest::newRow("UTF-8") << false;
        QTest::newRow("Windows-1252") << true;
    }

    void cutterGivesEveryValueAsWritten()
    {
        QFETCH(bool, windows1252);
        const QString alphabet = QStringLiteral("ab1.,- \"ä");
        const QList<Spalte> spalten{Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto,
                                    Spalte::Verwendungszweck};
        std::mt19937 random(20240103);
        QList<QStringList> written;
        QString file = QStringLiteral("Datum,Name,Typ,Brutto,Artikelbezeichnung,Ende\n");
        for (int record = 0; record < 3000; ++record) {
            QStringList values;
            QStringList fields;
            for (qsizetype k = 0; k < spalten.size(); ++k) {
                QString value;
                const int length = int(random() % 40);
                for (int i = 0; i < length; ++i) {
                    // Mostly plain characters, as in an export, so that many values are ASCII.
                    const qsizetype pick = random() % 4 == 0 ? qsizetype(random() % alphabet.size())
                                                              : qsizetype(random() % 3);
                    value.append(alphabet[pick]);
                }
                values.append(value);
                fields.append(asField(value, random() % 2 == 0));
            }
            written.append(values);
            file += fields.join(u',') + QStringLiteral(",x\n");
        }
        // The last record without a line break, so that its last value ends the bytes.
        file.chop(1);
        const QByteArray bytes = windows1252 ? file.toLatin1() : file.toUtf8();

        const Zeilenspeicher store = splitRecords(bytes, 0);
        QCOMPARE(store.anzahl(), written.size() + 1);
        RecordCutter cutter(store, ',', findColumns(store.satz(0)));
        const Pass pass(cutter.spalten(), {Spalte::Datum, Spalte::Name, Spalte::Art, Spalte::Brutto,
                                           Spalte::Verwendungszweck});
        for (qsizetype i = 1; i < store.anzahl(); ++i) {
            cutter.cut(i, pass);
            for (qsizetype k = 0; k < spalten.size(); ++k) {
                const QString& value = written[i - 1][k];
                // An ASCII value without quotes of its own comes as its bytes as well.
                const QLatin1StringView ascii = cutter.asciiValue(spalten[k]);
                const bool plainAscii = !value.contains(u'"') &&
                                        std::all_of(value.cbegin(), value.cend(),
                                                    [](QChar c) { return c.unicode() < 0x80; });
                QCOMPARE(ascii.data() != nullptr, plainAscii);
                if (plainAscii)
                    QCOMPARE(QString(ascii), value);
                QCOMPARE(cutter.value(spalten[k]).toString(), value);
            }
        }
    }

    void cutsAtSemicolons()
    {
        RawFields fields;
        cutFields("01.02.2024;\"M\xC3\xBCller; S\xC3\xB6hne\";-79,9;;\"a\"\"b\"", 99, fields, ';');
        QStringList values;
        for (QByteArrayView field : fields)
            values.append(QString::fromUtf8(fieldText(field)));
        QCOMPARE(values, (QStringList{"01.02.2024", "Müller; Söhne", "-79,9", "", "a\"b"}));
    }

    void tellsTheSeparatorFromTheHeader_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("commas") << "\"Datum\",\"Name\",\"Brutto\"" << QChar(u',');
        QTest::newRow("semicolons") << "Datum;Name;Brutto" << QChar(u';');
        QTest::newRow("semicolons with a comma in a title")
            << "Datum;\"Name, Vorname\";Brutto,Netto;Guthaben" << QChar(u';');
        QTest::newRow("commas with quoted semicolons") << "Datum,\"a;b;c;d\",Brutto" << QChar(u',');
        QTest::newRow("as many of each") << "a;b,c" << QChar(u',');
        QTest::newRow("no separator at all") << "Datum" << QChar(u',');
        QTest::newRow("tabs") << "Datum\tUhrzeit\tName\tBrutto" << QChar(u'\t');
        QTest::newRow("tabs with commas in a title")
            << "Datum\t\"Name, Vorname\"\tBrutto, brutto" << QChar(u'\t');
        QTest::newRow("as many tabs as commas") << "a\tb,c" << QChar(u',');
        QTest::newRow("as many tabs as semicolons") << "a\tb;c" << QChar(u';');
    }

    void tellsTheSeparatorFromTheHeader()
    {
        QFETCH(QString, header);
        QFETCH(QChar, separator);
        QCOMPARE(QChar(separatorOf(header.toUtf8())), separator);
    }

    void tellsWhetherQuotesAreClosed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no quotes") << "a,b" << true;
        QTest::newRow("quoted values") << "\"a\",\"b\"\"c\"" << true;
        QTest::newRow("open value") << "\"a\",\"b" << false;
        QTest::newRow("odd doubled quote") << "\"a\"\"" << false;
        QTest::newRow("long record, closed")
            << "\"03.01.2024\",\"Müller, Jörg\",\"Fahrrad \"\"Stadtflitzer\"\"\",\"Soll\"" << true;
        QTest::newRow("long record, open at the end")
            << "\"03.01.2024\",\"Müller, Jörg\",\"Fahrrad \"\"Stadtflitzer\"\"\",\"Soll" << false;
        QTest::newRow("long record, open after sixteen characters")
            << "\"abcdefghijklmnopqrstuvwxyz" << false;
        QTest::newRow("open after thirty-two bytes, umlauts before")
            << "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"
               "\u00e4\u00e4\u00e4,\"a"
            << false;
    }

    void tellsWhetherQuotesAreClosed()
    {
        QFETCH(QString, record);
        QFETCH(bool, closed);
        QCOMPARE(quotesClosed(record.toUtf8()), closed);
    }
};

QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"

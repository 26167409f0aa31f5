#include "Fields.h"

#include <QTest>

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
    }

    void cutsAtCommasOutsideQuotes()
    {
        QFETCH(QString, record);
        QFETCH(int, limit);
        QFETCH(QStringList, values);

        RawFields fields;
        cutFields(record, limit, fields);
        QStringList texts;
        for (QStringView field : fields)
            texts.append(fieldText(field));
        QCOMPARE(texts, values);
    }

    void tellsWhetherQuotesAreClosed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no quotes") << "a,b" << true;
        QTest::newRow("quoted values") << "\"a\",\"b\"\"c\"" << true;
        QTest::newRow("open value") << "\"a\",\"b" << false;
        QTest::newRow("odd doubled quote") << "\"a\"\"" << false;
    }

    void tellsWhetherQuotesAreClosed()
    {
        QFETCH(QString, record);
        QFETCH(bool, closed);
        QCOMPARE(quotesClosed(record), closed);
    }
};

QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"

// What a failed script wrote to its error output, made fit for a plain-text message box:
// a few lines of bounded width, nothing invisible, nothing that is no text.
#include "ErrorOutput.h"

#include <QTest>

class TestErrorOutput : public QObject
{
    Q_OBJECT

private slots:
    void becomesAFewReadableLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cutAtFront");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing") << QByteArray() << false << QString();
        QTest::newRow("blank lines and white space around lines are left out")
            << QByteArray("\n  \n\tEins  \n\n   Zwei\n") << false << "Eins\nZwei";
        QTest::newRow("the last five of seven lines")
            << QByteArray("1\n2\n3\n4\n5\n6\n7\n") << false << "3\n4\n5\n6\n7";
        QTest::newRow("CR LF and a lone CR end lines")
            << QByteArray("a\r\nb\rc") << false << "a\nb\nc";
        QTest::newRow("control characters by their pictures")
            << QByteArray("a\0b\x01" "c\x1b[0m\td\x7f", 12) << false << "a␀b␁c␛[0m␉d␡";
        QTest::newRow("C1 controls, which have no picture")
            << QByteArray("a\xc2\x85" "b\xc2\x9b" "c") << false << "a�b�c";
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("\xff ok \xc3") << false << "� ok �";
        QTest::newRow("a character cut at the front is left out")
            << QByteArray("\xa4rger\n\xe2\x82\xac") << true << "rger\n€";
        QTest::newRow("the same bytes from the start of the output")
            << QByteArray("\xa4rger") << false << "�rger";
        QTest::newRow("a long line wraps at its last blank")
            << QByteArray(70, 'a') + ' ' + QByteArray(50, 'b') << false
            << QString(70, u'a') + "\n" + QString(50, u'b');
        QTest::newRow("a blank too early in the line is not used")
            << QByteArray(10, 'a') + ' ' + QByteArray(150, 'b') << false
            << QString(10, u'a') + " " + QString(89, u'b') + "\n" + QString(61, u'b');
        QTest::newRow("a line of 10,000 characters shows its last five hundred")
            << QByteArray(10000, 'x') << false
            << QStringList(5, QString(100, u'x')).join(u'\n');
        QTest::newRow("a surrogate pair stays whole at the wrap")
            << QByteArray(99, 'a') + "\xf0\x9f\x98\x80" "b" << false
            << QString(99, u'a') + "\n" + QStringLiteral("😀b");
    }

    void becomesAFewReadableLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cutAtFront);
        QFETCH(QString, expected);
        QCOMPARE(readableErrorOutput(bytes, cutAtFront), expected);
    }

    // Only the end of a long output is kept, and where the cut falls inside a character that
    // character is left out instead of being shown as "�". The three lengths of the last
    // line put the cut at each of the three bytes of a "€".
    void theTailKeepsTheEndAndWholeCharacters_data()
    {
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("cut at one place") << "Saldora ist gesperrt";
        QTest::newRow("one byte later") << "Saldora ist gesperrt!";
        QTest::newRow("two bytes later") << "Saldora ist gesperrt!!";
    }

    void theTailKeepsTheEndAndWholeCharacters()
    {
        QFETCH(QString, lastLine);
        ErrorTail tail;
        const QByteArray euros = QString(3000, u'€').toUtf8(); // three bytes each
        for (qsizetype at = 0; at < euros.size(); at += 1000)
            tail.append(euros.sliced(at, 1000));
        tail.append("\n" + lastLine.toUtf8() + "\n");

        const QStringList lines = tail.readable().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.last(), lastLine);
        for (const QString& line : lines.first(4)) {
            QVERIFY2(!line.isEmpty() && line.size() <= 100, qPrintable(line));
            QCOMPARE(line, QString(line.size(), u'€'));
        }
    }
};

QTEST_GUILESS_MAIN(TestErrorOutput)
#include "tst_error_output.moc"

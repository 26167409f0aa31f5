// What a send reports before its first hand-off: the balance's course, the figures and
// sentences of the Uebersicht, and what one script run can carry.
#include "Guthabenverlauf.h"
#include "Uebergabegrenzen.h"
#include "Uebersicht.h"

#include <QTest>

#include <climits>
#include <optional>
#include <unistd.h>

namespace {

struct Row
{
    qint64 zeit;
    qint64 nachher;
    qint64 bewegung;
};

} // namespace

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestUebersicht : public QObject
{
    Q_OBJECT

private slots:
    void followsTheBalance_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<std::optional<qint64>>("aenderung");

        using Rows = QList<Row>;
        const std::optional<qint64> none;
        QTest::newRow("nothing booked") << Rows{} << std::optional<qint64>(0);
        QTest::newRow("oldest first")
            << Rows{{1, 9000, -1000}, {2, 9500, 500}} << std::optional<qint64>(-500);
        QTest::newRow("newest first")
            << Rows{{2, 9500, 500}, {1, 9000, -1000}} << std::optional<qint64>(-500);
        // 100,00 -(-20)-> 80,00 -(+50)-> 130,00 at the same second, listed the other way round;
        // then -5,00.
        QTest::newRow("first second listed out of order")
            << Rows{{1, 13000, 5000}, {1, 8000, -2000}, {2, 12500, -500}}
            << std::optional<qint64>(2500);
        // 100,00 -(-20)-> 80,00, then 80,00 -(+50)-> 130,00 -(-5)-> 125,00 at one second, the
        // earlier of the two listed first although the file lists the newest first.
        QTest::newRow("last second listed out of order, newest first")
            << Rows{{2, 13000, 5000}, {2, 12500, -500}, {1, 8000, -2000}}
            << std::optional<qint64>(2500);
        // A payment and the top-up that pays for it lead back to the same balance: the second
        // alone cannot tell which came last, so the file's order tells.
        QTest::newRow("balance back where it was, oldest first: the last row counts")
            << Rows{{1, 10000, 0}, {2, -2000, -12000}, {2, 10000, 12000}}
            << std::optional<qint64>(0);
        QTest::newRow("balance back where it was, newest first: the first row counts")
            << Rows{{2, 10000, 12000}, {2, -2000, -12000}, {1, 10000, 0}}
            << std::optional<qint64>(0);
        QTest::newRow("a balance that cannot hold the amount")
            << Rows{{1, LLONG_MIN + 1, 5}} << none;
    }

    void followsTheBalance()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(std::optional<qint64>, aenderung);
        Guthabenverlauf verlauf;
        for (const Row& row : rows)
            verlauf.zeile(row.zeit, row.nachher, row.bewegung);
        QCOMPARE(verlauf.aenderung(), aenderung);
    }

    void oneUnreadableRowMakesTheChangeUnknown()
    {
        Guthabenverlauf verlauf;
        verlauf.zeile(1, 1000, 1000);
        verlauf.nichtPruefbar();
        verlauf.zeile(2, 2000, 1000);
        QCOMPARE(verlauf.aenderung(), std::nullopt);
    }

    void writesAmountsTheGermanWay_data()
    {
        QTest::addColumn<qint64>("hundertstel");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "€"
                              << "0,00 €";
        QTest::newRow("cents") << qint64(5) << "€"
                               << "0,05 €";
        QTest::newRow("thousands") << qint64(-123456) << "€"
                                   << "-1.234,56 €";
        QTest::newRow("millions") << qint64(100000000) << "€"
                                  << "1.000.000,00 €";
        QTest::newRow("the most negative") << qint64(LLONG_MIN) << "€"
                                           << "-92.233.720.368.547.758,08 €";
        QTest::newRow("other currency") << qint64(1200) << "USD"
                                        << "12,00 USD";
    }

    void writesAmountsTheGermanWay()
    {
        QFETCH(qint64, hundertstel);
        QFETCH(QString, waehrung);
        QFETCH(QString, text);
        QCOMPARE(alsBetrag(hundertstel, waehrung), text);
    }

    void asksWithTheFigures_data()
    {
        QTest::addColumn<Uebersicht>("uebersicht");
        QTest::addColumn<bool>("ueberraschend");
        QTest::addColumn<QString>("frage");
        QTest::addColumn<QString>("zusammenfassung");

        Uebersicht ruhig;
        ruhig.buchungen = 12;
        ruhig.gebuehren = 2;
        ruhig.memo = 3;
        ruhig.summe = -123456;
        ruhig.abgleich = Abgleich::Stimmt;
        QTest::newRow("nothing to wonder about")
            << ruhig << false << "12 Buchungen über zusammen -1.234,56 € senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, fremde Währung 0; "
               "Summe: -1.234,56 €; Guthabenabgleich: stimmt";

        Uebersicht abweichend = ruhig;
        abweichend.abgleich = Abgleich::WeichtAb;
        abweichend.guthabenAenderung = -120000;
        QTest::newRow("balance differs")
            << abweichend << true
            << "Die 12 Buchungen ergeben zusammen -1.234,56 €, das Euro-Guthaben in der Datei "
               "ändert sich aber um -1.200,00 € – trotzdem senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, fremde Währung 0; "
               "Summe: -1.234,56 €; Guthabenabgleich: weicht ab, das Euro-Guthaben ändert sich "
               "um -1.200,00 €";

        Uebersicht fremd;
        fremd.buchungen = 1;
        fremd.fremdeWaehrung = 3;
        fremd.ohneEuroSeite = {{"USD", 2, 2550, false}, {"GBP", 1, -700, false}};
        fremd.summe = 500;
        fremd.abgleich = Abgleich::NichtPruefbar;
        QTest::newRow("foreign money without a euro side")
            << fremd << true
            << "3 Zeilen in fremder Währung (25,50 USD, -7,00 GBP) haben keine Euro-Gegenbuchung "
               "und werden nicht gebucht – trotzdem senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, fremde Währung 3 (davon "
               "ohne Euro-Gegenbuchung 3: 25,50 USD, -7,00 GBP); Summe: 5,00 €; "
               "Guthabenabgleich: nicht prüfbar";

        Uebersicht beides = fremd;
        beides.ohneEuroSeite = {{"CHF", 1, 1000, false}};
        beides.abgleich = Abgleich::WeichtAb;
        beides.guthabenAenderung = 0;
        QTest::newRow("both, one of each")
            << beides << true
            << "1 Zeile in fremder Währung (10,00 CHF) hat keine Euro-Gegenbuchung und wird nicht "
               "gebucht, und die Buchung ergibt zusammen 5,00 €, das Euro-Guthaben in der Datei "
               "ändert sich aber um 0,00 € – trotzdem senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, fremde Währung 3 (davon "
               "ohne Euro-Gegenbuchung 1: 10,00 CHF); Summe: 5,00 €; Guthabenabgleich: weicht "
               "ab, das Euro-Guthaben ändert sich um 0,00 €";

        Uebersicht ohneSpalte;
        ohneSpalte.buchungen = 1;
        ohneSpalte.summeZuGross = true;
        QTest::newRow("a sum too large to add up")
            << ohneSpalte << false << "1 Buchung senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, fremde Währung 0; "
               "Summe: zu groß zum Addieren; Guthabenabgleich: ohne Spalte „Guthaben“ nicht "
               "möglich";
    }

    void asksWithTheFigures()
    {
        QFETCH(Uebersicht, uebersicht);
        QFETCH(bool, ueberraschend);
        QFETCH(QString, frage);
        QFETCH(QString, zusammenfassung);
        QCOMPARE(uebersicht.istUeberraschend(), ueberraschend);
        QCOMPARE(uebersicht.frage(), frage);
        QCOMPARE(uebersicht.zusammenfassung(), zusammenfassung);
    }

    // Qt's own encoder is the measure: what goes to the script is the value in UTF-8.
    void measuresValuesAsTheirUtf8_data()
    {
        QTest::addColumn<QString>("wert");
        QTest::newRow("empty") << "";
        QTest::newRow("ASCII") << "Girokonto";
        QTest::newRow("umlauts") << "Bäckerei Süß";
        QTest::newRow("three bytes") << "Kochbuch „Omas Küche“ €";
        QTest::newRow("four bytes") << QString::fromUtf8("\xF0\x9F\x92\xB6 Geld");
    }

    void measuresValuesAsTheirUtf8()
    {
        QFETCH(QString, wert);
        QCOMPARE(wertBytes(wert), wert.toUtf8().size() + 1);
        const std::array<QStringView, 8> werte = {wert, wert, u"", u"a", u"b", u"c", u"d", u"e"};
        QCOMPARE(satzBytes(werte),
                 2 * (wert.toUtf8().size() + 1) + 1 + 5 * 2 + 8 * qsizetype(sizeof(char*)));
    }

    void anUnpairedSurrogateIsCountedAtItsLargest()
    {
        const QString wert = QString(QChar(0xD800)) + u'a';
        QVERIFY(wertBytes(wert) >= wert.toUtf8().size() + 1);
        QCOMPARE(wertBytes(wert), 3 + 1 + 1);
    }

#ifndef Q_OS_MACOS
    void limitsComeFromTheSystem()
    {
        const Uebergabegrenzen grenzen = uebergabegrenzen();
        QCOMPARE(grenzen.wertBytes, 32 * sysconf(_SC_PAGESIZE));
        QVERIFY(grenzen.satzBytes < sysconf(_SC_ARG_MAX) - PATH_MAX);
        QVERIFY(grenzen.satzBytes > grenzen.wertBytes);

        // Whatever the environment takes, a script run inherits and cannot carry otherwise.
        const QByteArray name = "UMBUCHAR_TEST_UMGEBUNG";
        const QByteArray value(100000, 'x');
        QVERIFY(qputenv(name.constData(), value));
        const Uebergabegrenzen kleiner = uebergabegrenzen();
        qunsetenv(name.constData());
        QCOMPARE(grenzen.satzBytes - kleiner.satzBytes,
                 name.size() + 1 + value.size() + 1 + qsizetype(sizeof(char*)));
    }
#endif
};

QTEST_APPLESS_MAIN(TestUebersicht)
#include "tst_uebersicht.moc"

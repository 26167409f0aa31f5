// What a send reports before its first hand-off: the balance's course, the figures and
// sentences of the Uebersicht, and what one script run can carry.
#include "Guthabenkette.h"
#include "Uebergabegrenzen.h"
#include "Uebersicht.h"

#include <QTest>

#include <climits>
#include <optional>
#include <unistd.h>

namespace {

// One row as fed to Guthabenkette::glied, fields in the order glied takes them: index is the row
// number reported back in breaks, zeit orders the rows (rows sharing a zeit are the ones whose
// order the chain has to work out), nachher is the balance after the row and bucht what the rules
// book, both in hundredths; the two flags default to false so most data rows give just four
// numbers.
struct Row
{
    qsizetype index;
    qint64 zeit;
    qint64 nachher;
    qint64 bucht;
    bool vielleichtOhneWirkung = false;
    bool gebuehrWidersprichtNetto = false;
};

using Rows = QList<Row>;
using Indices = QList<qsizetype>;

// Feeds every row, in list order, into a fresh chain and returns what pruefe finds; the list order
// stands for the file's order, which the data rows vary on purpose.
Guthabenkette::Ergebnis walk(const Rows& rows)
{
    Guthabenkette kette;
    for (const Row& row : rows)
        kette.glied(row.index, row.zeit, row.nachher, row.bucht, row.vielleichtOhneWirkung,
                    row.gebuehrWidersprichtNetto);
    return kette.pruefe();
}

// Reduces the breaks to their row numbers so they compare against a plain list of indices.
Indices indicesOf(const QList<Kettenbruch>& brueche)
{
    Indices indices;
    for (const Kettenbruch& b : brueche)
        indices.append(b.index);
    return indices;
}

} // namespace

// Checks the balance chain, the German amount format, the question and summary an Uebersicht
// builds, and the byte measures that bound one script run.
class TestUebersicht : public QObject
{
    Q_OBJECT

private slots:
    // Balances in hundredths; each row names the balance after it and what the rules book.
    void followsTheBalanceRowByRow_data()
    {
        // The rows to walk, in the order the file lists them.
        QTest::addColumn<Rows>("rows");
        // Rows expected to be reported as breaks in the chain.
        QTest::addColumn<Indices>("brueche");
        // Rows the chain judges to have moved nothing.
        QTest::addColumn<Indices>("ohneWirkung");
        // The balance before the first row, got by taking the first row's booking off its balance:
        // in the first case 9000 - (-1000) = 10000.
        QTest::addColumn<qint64>("anfang");
        // The balance after the last row in time order.
        QTest::addColumn<qint64>("schluss");

        // 100,00 -10,00-> 90,00 +5,00-> 95,00
        QTest::newRow("oldest first") << Rows{{1, 1, 9000, -1000}, {2, 2, 9500, 500}} << Indices{}
                                      << Indices{} << qint64(10000) << qint64(9500);
        // The same two rows with their zeit swapped and listed the other way round give the same
        // start and end, so the order comes from zeit, not from the position in the list.
        QTest::newRow("newest first") << Rows{{1, 2, 9500, 500}, {2, 1, 9000, -1000}} << Indices{}
                                      << Indices{} << qint64(10000) << qint64(9500);
        // 100,00 -(-20)-> 80,00 -(+50)-> 130,00 in the earliest second, listed the other way
        // round; then -5,00.
        QTest::newRow("earliest second listed out of order")
            << Rows{{1, 1, 13000, 5000}, {2, 1, 8000, -2000}, {3, 2, 12500, -500}} << Indices{}
            << Indices{} << qint64(10000) << qint64(12500);
        // 10,00; then a top-up of 120,00 and the payment of 120,00 it funds, at one second,
        // the payment listed first although PayPal booked the top-up first.
        QTest::newRow("same second listed against PayPal's order")
            << Rows{{1, 1, 1000, 0}, {2, 2, 1000, -12000}, {3, 2, 13000, 12000}} << Indices{}
            << Indices{} << qint64(1000) << qint64(1000);
        // The same in a file listing the newest first.
        QTest::newRow("same second against PayPal's order, newest first")
            << Rows{{1, 2, 13000, 12000}, {2, 2, 1000, -12000}, {3, 1, 1000, 0}} << Indices{}
            << Indices{} << qint64(1000) << qint64(1000);
        // A row of -5,00 between the two was filtered out of the export.
        QTest::newRow("a filtered export")
            << Rows{{1, 1, 10000, 1000}, {2, 2, 9000, -500}, {3, 3, 8500, -500}} << Indices{2}
            << Indices{} << qint64(9000) << qint64(8500);
        // The export says -5,00 where PayPal's balance moved -6,00.
        QTest::newRow("a changed amount")
            << Rows{{1, 1, 10000, 0}, {2, 2, 9400, -500}, {3, 3, 9400, 0}} << Indices{2}
            << Indices{} << qint64(10000) << qint64(9400);
        // Rows booking 0 whose balance matches the neighbouring balance fit the chain and are no
        // break.
        QTest::newRow("memo rows at both edges")
            << Rows{{1, 1, 10000, 0}, {2, 2, 9000, -1000}, {3, 3, 9000, 0}} << Indices{}
            << Indices{} << qint64(10000) << qint64(9000);
        // Row 3 books 0 but the balance falls from 9000 to 8000, so it breaks; schluss is still
        // the last balance, 8000, not one derived from bookings.
        QTest::newRow("a memo row that moved money")
            << Rows{{1, 1, 10000, 0}, {2, 2, 9000, -1000}, {3, 3, 8000, 0}} << Indices{3}
            << Indices{} << qint64(10000) << qint64(8000);
        // Without the impact column: an authorisation of -89,00 and its void of +89,00 leave
        // the balance where it was; the payment then moves it.
        QTest::newRow("authorisation and void, told by the balance")
            << Rows{{1, 1, 50000, 2000},
                    {2, 2, 50000, -8900, true},
                    {3, 3, 50000, 8900, true},
                    {4, 4, 41100, -8900, true}}
            << Indices{} << Indices{2, 3} << qint64(48000) << qint64(41100);
        // Where the export says whether a row moves money, a step of 0 is a break.
        QTest::newRow("a booked row whose balance did not move")
            << Rows{{1, 1, 50000, 2000}, {2, 2, 50000, -8900}} << Indices{2} << Indices{}
            << qint64(48000) << qint64(50000);
        // 1000 + 2350 = 3350 fits the balance, yet the fee flag alone makes row 2 a break.
        QTest::newRow("a fee that is not Netto less Brutto")
            << Rows{{1, 1, 1000, 0}, {2, 2, 3350, 2350, false, true}} << Indices{2} << Indices{}
            << qint64(1000) << qint64(3350);
        // 100,00; then an authorisation (its balance the one before the payment) and the
        // payment of 20,00 at one second, the authorisation listed after the payment.
        QTest::newRow("a memo row listed after the payment it came before")
            << Rows{{1, 1, 10000, 10000}, {2, 2, 8000, -2000}, {3, 2, 10000, 0}} << Indices{}
            << Indices{} << qint64(0) << qint64(8000);
        // 100,00 -20-> 80,00 +20-> 100,00 +20-> 120,00 at one second, listed third, first,
        // second: the row after which nothing follows goes last.
        QTest::newRow("a row after which nothing follows goes last")
            << Rows{{1, 1, 10000, 0}, {2, 2, 12000, 2000}, {3, 2, 8000, -2000}, {4, 2, 10000, 2000}}
            << Indices{} << Indices{} << qint64(10000) << qint64(12000);
        // Without the impact column: the authorisation's balance is the one before the
        // payment, so it moved nothing, though it is listed after the payment.
        QTest::newRow("a row without effect listed after the payment it came before")
            << Rows{{1, 1, 50000, 2000}, {2, 2, 41100, -8900, true}, {3, 2, 50000, -8900, true}}
            << Indices{} << Indices{3} << qint64(48000) << qint64(41100);
        // An empty export gives no breaks and 0 at both ends.
        QTest::newRow("nothing") << Rows{} << Indices{} << Indices{} << qint64(0) << qint64(0);
    }

    // None of these balances is near the edge of qint64, so zuGross stays unset for every row.
    void followsTheBalanceRowByRow()
    {
        QFETCH(Rows, rows);
        QFETCH(Indices, brueche);
        QFETCH(Indices, ohneWirkung);
        QFETCH(qint64, anfang);
        QFETCH(qint64, schluss);
        const Guthabenkette::Ergebnis ergebnis = walk(rows);
        QCOMPARE(indicesOf(ergebnis.brueche), brueche);
        QCOMPARE(ergebnis.ohneWirkung, ohneWirkung);
        QCOMPARE(ergebnis.anfang, anfang);
        QCOMPARE(ergebnis.schluss, schluss);
        QVERIFY(!ergebnis.zuGross);
    }

    // Row 2 books -500 while the balance moved 9400 - 10000 = -600; the break carries both
    // figures, the step as an optional.
    void aBreakSaysWhatTheRowBooksAndWhatTheBalanceDid()
    {
        const Guthabenkette::Ergebnis ergebnis =
            walk({{1, 1, 10000, 0}, {2, 2, 9400, -500}, {3, 3, 9400, 0}});
        QCOMPARE(ergebnis.brueche.size(), 1);
        QCOMPARE(ergebnis.brueche.first().bucht, -500);
        QCOMPARE(ergebnis.brueche.first().schritt, std::optional<qint64>(-600));
        QVERIFY(!ergebnis.brueche.first().gebuehrWidersprichtNetto);
    }

    // Walking back from LLONG_MIN + 1 by a booking of 5 would need LLONG_MIN - 4, which qint64
    // cannot hold; from LLONG_MIN + 5 it lands on LLONG_MIN exactly and still fits.
    void aBalanceThatCannotHoldTheAmountIsTooLarge()
    {
        QVERIFY(walk({{1, 1, LLONG_MIN + 1, 5}}).zuGross);
        QVERIFY(!walk({{1, 1, LLONG_MIN + 5, 5}}).zuGross);
    }

    // Amounts come in hundredths: comma before the cents, dots between thousands, the currency
    // after a space.
    void writesAmountsTheGermanWay_data()
    {
        // The amount in hundredths, so 5 is five cents and -123456 is -1.234,56.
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
        // The most negative qint64, -9223372036854775808 hundredths, is written with all its
        // digits.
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

    // Each row pairs an Uebersicht with whether it should count as surprising and the exact
    // question and summary it must produce.
    void asksWithTheFigures_data()
    {
        QTest::addColumn<Uebersicht>("uebersicht");
        QTest::addColumn<bool>("ueberraschend");
        QTest::addColumn<QString>("frage");
        QTest::addColumn<QString>("zusammenfassung");

        // Balance matches, no breaks, nothing unreadable or foreign: not surprising, and the
        // question is the short form with count and sum.
        Uebersicht ruhig;
        ruhig.buchungen = 12;
        ruhig.gebuehren = 2;
        ruhig.memo = 3;
        ruhig.summe = -123456;
        ruhig.abgleich = Abgleich::Stimmt;
        QTest::newRow("nothing to wonder about")
            << ruhig << false << "12 Buchungen über zusammen -1.234,56 € senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -1.234,56 €; Guthabenabgleich: stimmt";

        // Every step fits, yet a booked row without a balance of its own moves the sum.
        Uebersicht abweichend = ruhig;
        // The sum and the file's balance change differ, and both amounts are named in the question
        // and the summary.
        abweichend.abgleich = Abgleich::WeichtAb;
        abweichend.guthabenAenderung = -120000;
        QTest::newRow("sums differ")
            << abweichend << true
            << "Die 12 Buchungen ergeben zusammen -1.234,56 €, das Euro-Guthaben in der Datei "
               "ändert sich aber um -1.200,00 €. Trotzdem senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -1.234,56 €; Guthabenabgleich: weicht ab, "
               "das Euro-Guthaben ändert sich um -1.200,00 €";

        // Five breaks counted but three listed: the question names the three and adds 5 - 3 = 2
        // more places, the summary names only the first and adds 5 - 1 = 4.
        Uebersicht gebrochen = ruhig;
        gebrochen.abgleich = Abgleich::WeichtAb;
        gebrochen.ohneWirkung = 1;
        gebrochen.bruchzahl = 5;
        // Each break gives row, booked amount, balance step and fee flag; row 12, its flag set,
        // gets the fee sentence instead of the two amounts.
        gebrochen.brueche = {{7, -12900, 0, false}, {9, 500, 600, false}, {12, 2350, 2350, true}};
        QTest::newRow("breaks in the chain, the first three named")
            << gebrochen << true
            << "Die Buchungen folgen nicht dem Euro-Guthaben der Datei: Zeile 7 bucht -129,00 €, "
               "das Guthaben ändert sich dort um 0,00 €; Zeile 9 bucht 5,00 €, das Guthaben "
               "ändert sich dort um 6,00 €; Zeile 12: die Gebühr ist nicht Netto weniger "
               "Brutto (und 2 weitere Stellen). Trotzdem senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 1, fremde Währung 0; Summe: -1.234,56 €; Guthabenabgleich: weicht ab ab "
               "Zeile 7: bucht -129,00 €, das Guthaben ändert sich dort um 0,00 € (und 4 weitere "
               "Stellen)";

        // Each unreadable entry names a row and what could not be read there, and becomes one
        // clause in both texts.
        Uebersicht unlesbar = ruhig;
        unlesbar.abgleich = Abgleich::NichtPruefbar;
        unlesbar.unlesbarZahl = 2;
        unlesbar.unlesbar = {{4, Unlesbar::Uhrzeit}, {8, Unlesbar::Guthaben}};
        QTest::newRow("a time and a balance that cannot be read")
            << unlesbar << true
            << "Ob die Buchungen zum Euro-Guthaben der Datei passen, lässt sich nicht prüfen: "
               "Zeile 4 hat keine lesbare Uhrzeit; Zeile 8 hat kein lesbares Guthaben. Trotzdem "
               "senden?"
            << "Buchungen: 12 (davon Gebühren: 2); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -1.234,56 €; Guthabenabgleich: nicht "
               "prüfbar, Zeile 4 hat keine lesbare Uhrzeit; Zeile 8 hat kein lesbares Guthaben";

        // abgleich is left as constructed, which the summary renders as the missing balance
        // column.
        Uebersicht fremd;
        fremd.buchungen = 1;
        fremd.fremdeWaehrung = 3;
        // Each entry gives a currency, its count of rows, their sum in hundredths and a too-large
        // flag; the counts 2 + 1 add up to the question's 3 rows.
        fremd.ohneEuroSeite = {{"USD", 2, 2550, false}, {"GBP", 1, -700, false}};
        fremd.summe = 500;
        QTest::newRow("foreign money without a euro side")
            << fremd << true
            << "3 Zeilen in fremder Währung (25,50 USD, -7,00 GBP) haben keine Euro-Gegenbuchung "
               "und werden nicht gebucht; das Geld bleibt im PayPal-Guthaben dieser Währung. "
               "Trotzdem senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 3 (davon ohne Euro-Gegenbuchung 3: 25,50 USD, -7,00 "
               "GBP); Summe: 5,00 €; Guthabenabgleich: ohne Spalte „Guthaben“ nicht möglich";

        // The question's row count comes from the entries, now one row, while the summary still
        // shows fremdeWaehrung, 3; with one booking the mismatch sentence turns singular.
        Uebersicht beides = fremd;
        beides.ohneEuroSeite = {{"CHF", 1, 1000, false}};
        beides.abgleich = Abgleich::WeichtAb;
        beides.guthabenAenderung = 0;
        QTest::newRow("both, one of each")
            << beides << true
            << "1 Zeile in fremder Währung (10,00 CHF) hat keine Euro-Gegenbuchung und wird nicht "
               "gebucht; das Geld bleibt im PayPal-Guthaben dieser Währung. Die Buchung ergibt "
               "zusammen 5,00 €, das Euro-Guthaben in der Datei ändert sich aber um 0,00 €. "
               "Trotzdem senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 3 (davon ohne Euro-Gegenbuchung 1: 10,00 CHF); Summe: "
               "5,00 €; Guthabenabgleich: weicht ab, das Euro-Guthaben ändert sich um 0,00 €";

        // Zero, one and two: the singular is for one alone.
        Uebersicht keine;
        // A default Uebersicht set to match: zero bookings take the plural.
        keine.abgleich = Abgleich::Stimmt;
        QTest::newRow("no bookings")
            << keine << false << "0 Buchungen über zusammen 0,00 € senden?"
            << "Buchungen: 0 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: 0,00 €; Guthabenabgleich: stimmt";
        // Even with no bookings, a balance that moves makes the send surprising.
        Uebersicht keineAbweichend = keine;
        keineAbweichend.abgleich = Abgleich::WeichtAb;
        keineAbweichend.guthabenAenderung = 500;
        QTest::newRow("no bookings, the balance moves")
            << keineAbweichend << true
            << "Die 0 Buchungen ergeben zusammen 0,00 €, das Euro-Guthaben in der Datei ändert "
               "sich aber um 5,00 €. Trotzdem senden?"
            << "Buchungen: 0 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: 0,00 €; Guthabenabgleich: weicht ab, das "
               "Euro-Guthaben ändert sich um 5,00 €";
        // Two bookings also take the plural.
        Uebersicht zwei = keine;
        zwei.buchungen = 2;
        zwei.summe = 100;
        QTest::newRow("two bookings") << zwei << false << "2 Buchungen über zusammen 1,00 € senden?"
                                      << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo "
                                         "0, ohne Wirkung auf das Guthaben 0, fremde Währung 0; "
                                         "Summe: 1,00 €; Guthabenabgleich: stimmt";

        // A foreign sum too large to add up is named as such, and asked about.
        Uebersicht zuViel;
        // The set flag replaces the amount with "zu viel USD"; the stored sum of 0 is not shown.
        zuViel.fremdeWaehrung = 2;
        zuViel.ohneEuroSeite = {{"USD", 2, 0, true}};
        QTest::newRow("foreign money too large to add up")
            << zuViel << true
            << "2 Zeilen in fremder Währung (zu viel USD) haben keine Euro-Gegenbuchung und "
               "werden nicht gebucht; das Geld bleibt im PayPal-Guthaben dieser Währung. "
               "Trotzdem senden?"
            << "Buchungen: 0 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2 (davon ohne Euro-Gegenbuchung 2: zu viel USD); "
               "Summe: 0,00 €; Guthabenabgleich: ohne Spalte „Guthaben“ nicht möglich";

        // A booked row at which the balance stood still is counted apart.
        Uebersicht stehend = gebrochen;
        // Bookings where the balance stood still add a clause inside the summary's parentheses
        // only; the question stays as for the broken chain.
        stehend.ohneBewegung = 1;
        QTest::newRow("a booking at which the balance stood still")
            << stehend << true
            << "Die Buchungen folgen nicht dem Euro-Guthaben der Datei: Zeile 7 bucht -129,00 €, "
               "das Guthaben ändert sich dort um 0,00 €; Zeile 9 bucht 5,00 €, das Guthaben "
               "ändert sich dort um 6,00 €; Zeile 12: die Gebühr ist nicht Netto weniger "
               "Brutto (und 2 weitere Stellen). Trotzdem senden?"
            << "Buchungen: 12 (davon Gebühren: 2, ohne Bewegung des Guthabens: 1); übersprungen: "
               "Memo 3, ohne Wirkung auf das Guthaben 1, fremde Währung 0; Summe: -1.234,56 €; "
               "Guthabenabgleich: weicht ab ab Zeile 7: bucht -129,00 €, das Guthaben ändert sich "
               "dort um 0,00 € (und 4 weitere Stellen)";

        // With the sum too large, the question leaves the amount out entirely and the summary says
        // so; the missing balance column alone is not surprising.
        Uebersicht ohneSpalte;
        ohneSpalte.buchungen = 1;
        ohneSpalte.summeZuGross = true;
        QTest::newRow("a sum too large to add up")
            << ohneSpalte << false << "1 Buchung senden?"
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: zu groß zum Addieren; Guthabenabgleich: "
               "ohne Spalte „Guthaben“ nicht möglich";
    }

    // All three outputs are checked from the same Uebersicht, so the question and summary must
    // agree on its figures.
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
        // Values whose UTF-8 length differs from their character count by 0, 1, 2 and 3 bytes per
        // character.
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
        // A value costs its UTF-8 bytes plus one for the terminating zero: "Bäckerei Süß" has 12
        // characters, 3 of them two bytes, so 15 + 1 = 16.
        QCOMPARE(wertBytes(wert), wert.toUtf8().size() + 1);
        // Two copies of the value, one empty and five single letters, so the expected total can be
        // written out.
        const std::array<QStringView, 8> werte = {wert, wert, u"", u"a", u"b", u"c", u"d", u"e"};
        // A set costs each value's bytes plus one pointer per value: 2 × (n + 1) for the two
        // copies, 1 for the empty one, 5 × 2 for the letters, and 8 pointers.
        QCOMPARE(satzBytes(werte),
                 2 * (wert.toUtf8().size() + 1) + 1 + 5 * 2 + 8 * qsizetype(sizeof(char*)));
    }

    // A lone high surrogate is counted as the 3 bytes one UTF-16 unit can take in UTF-8, plus 1
    // for 'a' and 1 for the terminator, 5 in all; Qt's encoder may write it otherwise, so only
    // "not less" is required against it.
    void anUnpairedSurrogateIsCountedAtItsLargest()
    {
        const QString wert = QString(QChar(0xD800)) + u'a';
        QVERIFY(wertBytes(wert) >= wert.toUtf8().size() + 1);
        QCOMPARE(wertBytes(wert), 3 + 1 + 1);
    }

#ifndef Q_OS_MACOS
    // wertBytes is 32 pages, 131072 bytes with 4096-byte pages, and satzBytes stays under ARG_MAX
    // less PATH_MAX while exceeding one value.
    void limitsComeFromTheSystem()
    {
        const Uebergabegrenzen grenzen = uebergabegrenzen();
        QCOMPARE(grenzen.wertBytes, 32 * sysconf(_SC_PAGESIZE));
        QVERIFY(grenzen.satzBytes < sysconf(_SC_ARG_MAX) - PATH_MAX);
        QVERIFY(grenzen.satzBytes > grenzen.wertBytes);

        // Whatever the environment takes, a script run inherits and cannot carry otherwise.
        const QByteArray name = "UMBUCHAR_TEST_UMGEBUNG";
        // A variable of 100000 bytes makes the drop in satzBytes large enough to tell apart from
        // anything else in the environment.
        const QByteArray value(100000, 'x');
        QVERIFY(qputenv(name.constData(), value));
        const Uebergabegrenzen kleiner = uebergabegrenzen();
        // Unset right after measuring, so the variable does not reach later tests or the unchanged
        // measure.
        qunsetenv(name.constData());
        // The environment takes "NAME=value" with its zero plus one pointer, so the drop is 22 + 1
        // + 100000 + 1 + 8 = 100032 bytes with 8-byte pointers.
        QCOMPARE(grenzen.satzBytes - kleiner.satzBytes,
                 name.size() + 1 + value.size() + 1 + qsizetype(sizeof(char*)));
    }
#endif
};

// Runs the slots without creating a Qt application object.
QTEST_APPLESS_MAIN(TestUebersicht)
#include "tst_uebersicht.moc"

// The plan of a send: each data row's facts, verdict and balance mark, its booking's number
// and key, and the overview, as a user would read them off the file by hand.
#include "Buchungsplan.h"
#include "ExportReader.h"
#include "ExportRefused.h"

#include <QBuffer>
#include <QTest>

namespace {

// Wraps the file's bytes in a read-only in-memory buffer and reads them with readExport under the
// name "Test", so each case gets the row store the send would get from a file on disk.
Zeilenspeicher storeFromFileText(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readExport(buffer, QStringLiteral("Test"));
}

// The fourteen-column header that the data rows below follow; both gemischt and the
// unreadable-balance case put it above their rows.
const QByteArray kopf = "Datum,Uhrzeit,Zeitzone,Name,Typ,Status,Währung,Brutto,Gebühr,Netto,"
                        "Transaktionscode,Guthaben,Artikelbezeichnung,Auswirkung auf Guthaben\n";

// A booking with a fee, a memo, a foreign row, a blank line, a row that fits, a row at which
// the balance does not move, and one after it that fits again.
const QByteArray gemischt =
    kopf + "03.01.2024,10:00:00,CET,Anna,Zahlung,Abgeschlossen,EUR,\"100,00\",\"-2,00\","
           "\"98,00\",A1,\"98,00\",Buch,Haben\n"
           "03.01.2024,11:00:00,CET,Shop,Autorisierung,Ausstehend,EUR,\"-50,00\",\"0,00\","
           "\"-50,00\",A2,\"98,00\",,Memo\n"
           "04.01.2024,09:00:00,CET,Store US,Zahlung,Abgeschlossen,USD,\"-10,00\",\"0,00\","
           "\"-10,00\",A3,\"0,00\",Kabel,Soll\n"
           "\n"
           "05.01.2024,12:00:00,CET,Bernd,Zahlung,Abgeschlossen,EUR,\"-20,00\",\"0,00\","
           "\"-20,00\",A4,\"78,00\",,Soll\n"
           "06.01.2024,12:00:00,CET,Carla,Zahlung,Abgeschlossen,EUR,\"-5,00\",\"0,00\","
           "\"-5,00\",A5,\"78,00\",Tee,Soll\n"
           "07.01.2024,12:00:00,CET,Dora,,Abgeschlossen,EUR,\"-3,00\",\"0,00\","
           "\"-3,00\",A6,\"75,00\",,Soll\n";

const QString ok = QStringLiteral("✓");
const QString nichtPruefbar = QStringLiteral("nicht prüfbar");

} // namespace

class TestBuchungsplan : public QObject
{
    Q_OBJECT

private slots:
    // Traced by hand: Anna nets 98,00 and the balance reads 98,00. The memo leaves it at 98,00.
    // The USD row cannot be checked in euros. Bernd's -20,00 takes it to 78,00. Carla's -5,00
    // leaves it at 78,00, so her mark names the gap. Dora's -3,00 gives 75,00 and fits again.
    void eachDataRowWithItsVerdictAndMark()
    {
        const Zeilenspeicher store = storeFromFileText(gemischt);
        const Buchungsplan plan(QStringLiteral("Giro"), store);

        QCOMPARE(plan.zeilen(), 6); // the blank line is no row
        const QList<qint64> zeilen{2, 3, 4, 6, 7, 8};
        const QList<Zeilenbefund> befunde{Zeilenbefund::Gebucht,        Zeilenbefund::Memo,
                                          Zeilenbefund::FremdeWaehrung, Zeilenbefund::Gebucht,
                                          Zeilenbefund::Gebucht,        Zeilenbefund::Gebucht};
        const QStringList marken{ok,
                                 ok,
                                 nichtPruefbar,
                                 ok,
                                 QStringLiteral("Bucht -5,00 €, das Guthaben ändert sich dort "
                                                "um 0,00 €"),
                                 ok};
        // Memo and foreign rows get no booking (-1). Anna's fee takes number 1 right after her own
        // booking, so Bernd's booking is number 2.
        const QList<qsizetype> nummern{0, -1, -1, 2, 3, 4};
        for (qsizetype z = 0; z < plan.zeilen(); ++z) {
            QCOMPARE(plan.dateizeile(z), zeilen.at(z));
            QCOMPARE(plan.befund(z), befunde.at(z));
            QCOMPARE(plan.pruefung(z), marken.at(z));
            QCOMPARE(plan.buchungsnummer(z), nummern.at(z));
            // Only Anna's row carries a nonzero fee.
            QCOMPARE(plan.mitGebuehr(z), z == 0);
        }
        // Carla's row, index 4, is the one whose text mark describes the gap.
        QCOMPARE(plan.marke(4), Pruefmarke::Bruch);
    }

    void factsAsTheFileWritesThem()
    {
        const Zeilenspeicher store = storeFromFileText(gemischt);
        const Buchungsplan plan(QStringLiteral("Giro"), store);

        const Planfakten anna = plan.fakten(0);
        QCOMPARE(anna.zeile, 2);
        QCOMPARE(anna.datum, QStringLiteral("03.01.2024"));
        QCOMPARE(anna.uhrzeit, QStringLiteral("10:00:00"));
        QCOMPARE(anna.name, QStringLiteral("Anna"));
        QCOMPARE(anna.art, QStringLiteral("Zahlung"));
        QCOMPARE(anna.verwendungszweck, QStringLiteral("Buch"));
        // The gross column, not the net, is the amount: 100,00 becomes 10000 hundredths, and the
        // EUR code is shown as "€".
        QCOMPARE(anna.betrag.hundertstel, 10000);
        QCOMPARE(anna.waehrung, QStringLiteral("€"));
        QVERIFY(anna.gebuehr);
        QCOMPARE(anna.gebuehr->hundertstel, -200);

        const Planfakten fremd = plan.fakten(2);
        // A row in another currency keeps its code as written. Its fee of 0,00 yields no fee at
        // all.
        QCOMPARE(fremd.betrag.hundertstel, -1000);
        QCOMPARE(fremd.waehrung, QStringLiteral("USD"));
        QVERIFY(!fremd.gebuehr);

        // A booked row that names no type is booked as "Sonstiges".
        QCOMPARE(plan.fakten(5).art, QStringLiteral("Sonstiges"));
        QCOMPARE(plan.fakten(5).name, QStringLiteral("Dora"));
    }

    void overviewAndKeysOfTheBookings()
    {
        const Zeilenspeicher store = storeFromFileText(gemischt);
        const Buchungsplan plan(QStringLiteral("Giro"), store);

        QCOMPARE(plan.uebersicht().zusammenfassung(),
                 QStringLiteral("Buchungen: 5 (davon Gebühren: 1, ohne Bewegung des Guthabens: "
                                "1); übersprungen: Memo 1, ohne Wirkung auf das Guthaben 0, "
                                "fremde Währung 1 (davon ohne Euro-Gegenbuchung 1: -10,00 USD); "
                                "Summe: 70,00 €; Guthabenabgleich: weicht ab ab Zeile 7: bucht "
                                "-5,00 €, das Guthaben ändert sich dort um 0,00 €"));
        QList<QString> keys;
        for (const Schluessel& s : plan.schluessel())
            keys.append(s.schluessel);
        // Each key is "T:" plus the transaction code, and a fee adds ":Gebühr". The memo A2 and
        // the foreign A3 have no key.
        QCOMPARE(keys, (QStringList{"T:A1", "T:A1:Gebühr", "T:A4", "T:A5", "T:A6"}));
    }

    void handsOverTheChosenBookingsInFileOrder()
    {
        const Zeilenspeicher store = storeFromFileText(gemischt);
        const Buchungsplan plan(QStringLiteral("Giro"), store);
        QStringList namen;
        Auswahl auswahl;
        // The choice lines up with schluessel() by position: A1, A1's fee and A5 are chosen, and
        // A4 and A6 are left out.
        auswahl.waehle = [](const QList<Schluessel>&) {
            return QList<bool>{true, true, false, true, false};
        };
        const qsizetype uebergeben = plan.uebergib(
            [&namen](const Buchungssatz& satz) { namen.append(satz.name + ' ' + satz.betrag); }, {},
            auswahl);
        QCOMPARE(uebergeben, 3);
        // Handed-over amounts appear as hundredths without their sign. The fee is handed over
        // under a name of its own, and the order is the file's.
        QCOMPARE(namen, (QStringList{"Anna 10000", "PayPal 200", "Carla 500"}));
    }

    // Where no balance can be followed, no row says more than that.
    void marksWhereTheBalanceCannotBeFollowed_data()
    {
        // In the first case the file has no balance column at all. In the second, Bernd's balance
        // is a word instead of an amount, so neither row can be checked.
        QTest::addColumn<QByteArray>("datei");
        QTest::newRow("no balance column")
            << QByteArray("Datum,Name,Brutto\n01.02.2024,Anna,\"-5,00\"\n"
                          "02.02.2024,Bernd,\"7,00\"\n");
        QTest::newRow("a balance that cannot be read")
            << QByteArray(kopf + "03.01.2024,10:00:00,CET,Anna,Zahlung,Abgeschlossen,EUR,"
                                 "\"10,00\",\"0,00\",\"10,00\",B1,\"10,00\",,Haben\n"
                                 "04.01.2024,10:00:00,CET,Bernd,Zahlung,Abgeschlossen,EUR,"
                                 "\"-1,00\",\"0,00\",\"-1,00\",B2,\"neun\",,Soll\n");
    }

    void marksWhereTheBalanceCannotBeFollowed()
    {
        QFETCH(QByteArray, datei);
        const Zeilenspeicher store = storeFromFileText(datei);
        const Buchungsplan plan(QStringLiteral("Giro"), store);
        QCOMPARE(plan.zeilen(), 2);
        QCOMPARE(plan.pruefung(0), nichtPruefbar);
        QCOMPARE(plan.pruefung(1), nichtPruefbar);
    }

    void refusesAsTheSendWould()
    {
        // 31.02.2024 is no real date. The plan refuses it in its constructor with the same
        // ExportRefused as the send.
        const Zeilenspeicher store =
            storeFromFileText("Datum,Name,Brutto\n31.02.2024,Anna,\"-5,00\"\n");
        QVERIFY_THROWS_EXCEPTION(ExportRefused, Buchungsplan(QStringLiteral("Giro"), store));
    }
};

QTEST_GUILESS_MAIN(TestBuchungsplan)
#include "tst_buchungsplan.moc"

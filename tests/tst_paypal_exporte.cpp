// Exports in the layouts PayPal writes, or that a user makes of them, read from disk and booked
// as a send does it: every booking written out, and what the send reports beforehand.
#include "ExportReader.h"
#include "buchung_erzeugen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString konto = QStringLiteral("Girokonto");

QStringList aus(const QString& datum, const QString& betrag, const QString& art,
                const QString& name, const QString& zweck)
{
    return {datum, datum, betrag, konto, "Unbekannt", art, name, zweck};
}

QStringList ein(const QString& datum, const QString& betrag, const QString& art,
                const QString& name, const QString& zweck)
{
    return {datum, datum, betrag, "Unbekannt", konto, art, name, zweck};
}

struct Send
{
    QList<QStringList> bookings;
    Uebersicht uebersicht;
};

Send send(const char* fixture)
{
    Send result;
    const Zeilenspeicher store = readExport(QStringLiteral(FIXTURE_DIR "/") + fixture);
    buchung_erzeugen(
        konto, store, [&](const Buchungssatz& satz) { result.bookings.append(satz.alsListe()); },
        {},
        [&](const Uebersicht& uebersicht) {
            result.uebersicht = uebersicht;
            return true;
        });
    return result;
}

} // namespace

class TestPayPalExporte : public QObject
{
    Q_OBJECT

private slots:
    void booksEachLayout_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<QStringList>>("bookings");
        QTest::addColumn<QString>("zusammenfassung");
        QTest::addColumn<bool>("ueberraschend");

        // Newest first. Three memo rows (an authorisation, a money request, a cart item) move
        // nothing; the USD payment and its USD leg are booked through the euro leg, under the
        // payment's name; the sale's fee follows it; the bank top-up pays for the bicycle lock.
        QTest::newRow("activity download")
            << "aktivitaeten.csv"
            << QList<QStringList>{ein("07.03.2024", "2500", "Rückzahlung", "Bäckerei Süß", ""),
                                  ein("06.03.2024", "12000", "Bankgutschrift auf PayPal-Konto", "",
                                      ""),
                                  aus("06.03.2024", "12000", "Allgemeine Zahlung",
                                      "Fahrradhaus Dübel", "Fahrradschloss"),
                                  ein("05.03.2024", "5000", "Website-Zahlung", "Erika Mustermann",
                                      "Kochbuch „Omas Küche“"),
                                  aus("05.03.2024", "178", "Gebühr", "PayPal",
                                      "Kochbuch „Omas Küche“"),
                                  aus("04.03.2024", "935", "Express-Checkout-Zahlung",
                                      "GitHub, Inc.", "GitHub Pro"),
                                  aus("02.03.2024", "2500", "Express-Checkout-Zahlung",
                                      "Bäckerei Süß", "Torte")}
            // 25 - 120 + 120 + 50 - 1,78 - 9,35 - 25 = 38,87; the balance goes 100,00 -> 138,87.
            << "Buchungen: 7 (davon Gebühren: 1); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2; "
               "Summe: 38,87 €; Guthabenabgleich: stimmt"
            << false;

        // The type stands in "Beschreibung", the fee in "Entgelt"; a refund gets its fee back.
        QTest::newRow("statement")
            << "kontoauszug.csv"
            << QList<QStringList>{ein("01.04.2024", "3000", "Website-Zahlung", "Jörg Müller", ""),
                                  aus("01.04.2024", "092", "Gebühr", "PayPal", ""),
                                  aus("02.04.2024", "1550", "Allgemeine Zahlung", "Café Ärmel", ""),
                                  aus("03.04.2024", "3000", "Rückzahlung", "Jörg Müller", ""),
                                  ein("03.04.2024", "092", "Gebühr", "PayPal", ""),
                                  ein("03.04.2024", "550", "Bankgutschrift auf PayPal-Konto", "",
                                      "")}
            // 30 - 0,92 - 15,50 - 30 + 0,92 + 5,50; the balance goes 10,00 -> 0,00.
            << "Buchungen: 6 (davon Gebühren: 2); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; "
               "Summe: -10,00 €; Guthabenabgleich: stimmt"
            << false;

        // Windows-1252, ", " in the header, a comma at the end of every line, "Zeit" and
        // "Txn-Referenzkennung"; the conversion is named "Von Euro" and booked as the purchase.
        QTest::newRow("before November 2016")
            << "vor-2016.csv"
            << QList<QStringList>{aus("11.06.2015", "1102", "Express-Checkout-Zahlung gesendet",
                                      "Ünal Software Ltd.", "Lizenz"),
                                  ein("10.06.2015", "2000", "Zahlung erhalten", "Günther Öz",
                                      "Schallplatte"),
                                  aus("10.06.2015", "073", "Gebühr", "PayPal", "Schallplatte")}
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2; "
               "Summe: 8,25 €; Guthabenabgleich: stimmt"
            << false;

        // Semicolons, quotes only where a value needs them, Windows-1252, "-79,9" and "1000".
        QTest::newRow("German spreadsheet re-save")
            << "excel-semikolon.csv"
            << QList<QStringList>{aus("01.02.2024", "7990", "Allgemeine Zahlung",
                                      "Müller; Söhne GmbH", "Werkzeug \"Profi\", 3-teilig"),
                                  ein("03.02.2024", "100000", "Spende erhalten", "Sören Groß",
                                      "Spende"),
                                  aus("03.02.2024", "3530", "Gebühr", "PayPal", "Spende")}
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 1, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; "
               "Summe: 884,80 €; Guthabenabgleich: stimmt"
            << false;

        // The layout the first rules were made for: booked as it always was.
        QTest::newRow("older layout without PayPal's extra columns")
            << "altes-format.csv"
            << QList<QStringList>{aus("28.12.2019", "500", " Überweisung", " Günther Öz",
                                      " Miete für Dezember"),
                                  ein("29.12.2019", "100000", " ", "  Café Ärmel ",
                                      " Rückzahlung €"),
                                  ein("30.12.2019", "700", "  ", " Sören", " ")}
            << "Buchungen: 3 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; "
               "Summe: 1.002,00 €; Guthabenabgleich: ohne Spalte „Guthaben“ nicht möglich"
            << false;

        // Every transaction, without the impact column, oldest first: two authorisations and
        // a money request are memo rows by their type; a cancelled payment and the void of an
        // authorisation repeat the balance before them; the top-up is listed before the
        // payment it funds, though PayPal booked the payment first.
        QTest::newRow("all transactions, without the impact column")
            << "alle-transaktionen.csv"
            << QList<QStringList>{aus("05.03.2025", "12900", "Website-Zahlung", "Mietwagen Schulz",
                                      ""),
                                  ein("06.03.2025", "50000", "Bankgutschrift auf PayPal-Konto", "",
                                      ""),
                                  aus("06.03.2025", "50000", "Allgemeine Zahlung",
                                      "Fahrradhaus Dübel", ""),
                                  ein("09.03.2025", "5000", "Website-Zahlung", "Erika Mustermann",
                                      ""),
                                  aus("09.03.2025", "178", "Gebühr", "PayPal", "")}
            // -129 + 500 - 500 + 50 - 1,78; the balance goes 500,00 -> 419,22.
            << "Buchungen: 5 (davon Gebühren: 1); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 2, fremde Währung 0; Summe: -80,78 €; Guthabenabgleich: stimmt"
            << false;

        // The activity download with the sale of 05.03. filtered out: the balance jumps by
        // its 48,22 € at the payment of 06.03., the row listed next to the gap.
        QTest::newRow("activity download with a row filtered out")
            << "gefiltert.csv"
            << QList<QStringList>{ein("07.03.2024", "2500", "Rückzahlung", "Bäckerei Süß", ""),
                                  ein("06.03.2024", "12000", "Bankgutschrift auf PayPal-Konto", "",
                                      ""),
                                  aus("06.03.2024", "12000", "Allgemeine Zahlung",
                                      "Fahrradhaus Dübel", "Fahrradschloss"),
                                  aus("04.03.2024", "935", "Express-Checkout-Zahlung",
                                      "GitHub, Inc.", "GitHub Pro"),
                                  aus("02.03.2024", "2500", "Express-Checkout-Zahlung",
                                      "Bäckerei Süß", "Torte")}
            << "Buchungen: 5 (davon Gebühren: 0); übersprungen: Memo 3, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2; Summe: -9,35 €; Guthabenabgleich: weicht ab ab "
               "Zeile 4: bucht -120,00 €, das Guthaben ändert sich dort um -71,78 €"
            << true;

        // An older download with cart details: "Transactionscode", item rows under their
        // payment with "..." for fee, Netto and balance, and its one fee written without its
        // sign, as the whole file writes fees.
        QTest::newRow("older download with cart details")
            << "warenkorb-2015.csv"
            << QList<QStringList>{aus("12.05.2015", "3000", "Warenkorbzahlung gesendet",
                                      "Spielwaren Kühn", ""),
                                  ein("14.05.2015", "2500", "Zahlung erhalten", "Günther Öz",
                                      "Schallplatte"),
                                  aus("14.05.2015", "150", "Gebühr", "PayPal", "Schallplatte")}
            // -30 + 25 - 1,50; the balance goes 100,00 -> 93,50.
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 2, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -6,50 €; Guthabenabgleich: stimmt"
            << false;

        // A spreadsheet's re-save: semicolons, times without seconds or with a zone, 24:00,
        // the code's title in small letters; the dollar purchase is booked as its euro side.
        QTest::newRow("spreadsheet re-save without seconds")
            << "tabelle-ohne-sekunden.csv"
            << QList<QStringList>{aus("01.04.2025", "450", "Allgemeine Zahlung", "Café Ärmel", ""),
                                  aus("02.04.2025", "1870", "Express-Checkout-Zahlung",
                                      "Spieleladen", ""),
                                  aus("03.04.2025", "9600", "Website-Zahlung", "Möbel Groß", ""),
                                  ein("04.04.2025", "10000", "Zahlung erhalten", "Jörg Müller", "")}
            // -4,50 - 18,70 - 96 + 100; the balance goes 200,00 -> 180,80.
            << "Buchungen: 4 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2; Summe: -19,20 €; Guthabenabgleich: stimmt"
            << false;
    }

    void readsWhatScriptsAndOlderDownloadsWrite_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<QStringList>>("bookings");
        QTest::addColumn<QString>("zusammenfassung");
        QTest::addColumn<bool>("ueberraschend");

        // Titles and values separated by tabs; the related code, the last column, is empty,
        // and one line has a tab after it as older layouts write a separator at the end.
        QTest::newRow("tab-separated download")
            << "tabulatorgetrennt.txt"
            << QList<QStringList>{aus("01.03.2024", "350", "Handyzahlung", "Bäckerei Süß", ""),
                                  ein("02.03.2024", "5000", "Website-Zahlung",
                                      "Erika Mustermann, Köln", ""),
                                  aus("02.03.2024", "178", "Gebühr", "PayPal", "")}
            // -3,50 + 50 - 1,78; the balance goes 100,00 -> 144,72.
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: 44,72 €; Guthabenabgleich: stimmt"
            << false;
        // The byte-order mark stands inside the quotes of "Datum".
        QTest::newRow("byte-order mark inside the first title's quotes")
            << "bom-in-anfuehrungszeichen.csv"
            << QList<QStringList>{aus("05.03.2024", "1200", "Website-Zahlung", "Jörg Müller", "")}
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -12,00 €; Guthabenabgleich: stimmt"
            << false;
    }

    void readsWhatScriptsAndOlderDownloadsWrite() { booksEachLayout(); }

    void booksEachLayout()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<QStringList>, bookings);
        QFETCH(QString, zusammenfassung);
        QFETCH(bool, ueberraschend);

        const Send result = send(fixture.toUtf8().constData());
        QCOMPARE(result.bookings, bookings);
        QCOMPARE(result.uebersicht.zusammenfassung(), zusammenfassung);
        QCOMPARE(result.uebersicht.buchungen, bookings.size());
        QCOMPARE(result.uebersicht.istUeberraschend(), ueberraschend);
    }

    // A download that broke off in the last row's amount ("-1234,56" cut to "-123").
    void refusesADownloadThatBrokeOff()
    {
        QTemporaryDir dir;
        QFile original(QStringLiteral(FIXTURE_DIR "/tabelle-ohne-sekunden.csv"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray whole = original.readAll();
        const QByteArray cut = whole.left(whole.indexOf("100;0;100;6ZE"));
        QFile file(dir.filePath("abgebrochen.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut + "10");
        file.close();

        const Zeilenspeicher store = readExport(file.fileName());
        qsizetype handedOver = 0;
        try {
            buchung_erzeugen(konto, store, [&](const Buchungssatz&) { ++handedOver; });
            QFAIL("a download that broke off was booked");
        } catch (const ExportRefused& refusal) {
            QCOMPARE(refusal.message(), "Zeile 7 hat nur 6 der 12 Spalten der Kopfzeile – ist die "
                                        "Datei vollständig heruntergeladen?");
        }
        QCOMPARE(handedOver, 0);
    }

    void refusesAnEnglishExportAsSuch()
    {
        const Zeilenspeicher store = readExport(QStringLiteral(FIXTURE_DIR "/englisch.csv"));
        qsizetype handedOver = 0;
        try {
            buchung_erzeugen(konto, store, [&](const Buchungssatz&) { ++handedOver; });
            QFAIL("an English export was booked");
        } catch (const ExportRefused& refusal) {
            QCOMPARE(refusal.message(),
                     "Zeile 1: Die Datei ist ein englischsprachiger PayPal-Export; Umbuchar liest "
                     "deutschsprachige Exporte (in PayPal die Sprache auf Deutsch stellen und die "
                     "Datei erneut herunterladen).");
        }
        QCOMPARE(handedOver, 0);
    }
};

QTEST_APPLESS_MAIN(TestPayPalExporte)
#include "tst_paypal_exporte.moc"

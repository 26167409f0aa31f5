#include "ExportReader.h"
#include "buchung_erzeugen.h"

#include <QBuffer>
#include <QTest>

namespace {

Zeilenspeicher storeOf(const QStringList& lines)
{
    Zeilenspeicher store;
    for (qsizetype i = 0; i < lines.size(); ++i)
        store.anhaengen(lines.at(i), i + 1);
    return store;
}

Zeilenspeicher storeFromFileText(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readExport(buffer, QStringLiteral("Test"));
}

// Stands in for the booking script: keeps what it was handed, fails where it is told to.
struct Recorder
{
    QList<QStringList> calls;
    qsizetype failAtCall = -1;

    Lieferung lieferung()
    {
        return [this](const Buchungssatz& satz) {
            if (calls.size() + 1 == failAtCall)
                throw UmbucharError(QStringLiteral("Das Skript ist abgestürzt."));
            calls.append(satz.alsListe());
        };
    }
};

} // namespace

class TestBuchungErzeugen : public QObject
{
    Q_OBJECT

private slots:
    void buildsOneRecord_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("kontoname");
        QTest::addColumn<QStringList>("record");

        const QString header = "Datum, Name, Art, Brutto, Verwendungszweck";
        QTest::newRow("comma and blank: blanks stay in texts, not in the amount")
            << QStringList{header, "01.02.2021, Anna, Zahlung, -5, Miete"} << "Giro"
            << QStringList{"01.02.2021", "01.02.2021", "500",   "Giro",
                           "Unbekannt",  " Zahlung",   " Anna", " Miete"};
        QTest::newRow("without blanks")
            << QStringList{"Datum,Name,Art,Brutto,Verwendungszweck",
                           "01.02.2021,Anna,Zahlung,-5,Miete"}
            << "Giro" << QStringList{"01.02.2021", "01.02.2021", "500",  "Giro",
                                     "Unbekannt",  "Zahlung",    "Anna", "Miete"};
        QTest::newRow("income goes to the account")
            << QStringList{header, "7.3.2021, Bernd, Gutschrift, 7, "} << "Giro"
            << QStringList{"07.03.2021", "07.03.2021",  "700",    "Unbekannt",
                           "Giro",       " Gutschrift", " Bernd", " "};
        QTest::newRow("quoted current format with Typ and Artikelbezeichnung")
            << QStringList{"\"Datum\",\"Name\",\"Typ\",\"Brutto\",\"Artikelbezeichnung\"",
                           "\"2021-02-01\",\"Anna, Berlin\",\"Zahlung\",\"-1.234,56\","
                           "\"Buch \"\"Faust\"\"\nBand 1\""}
            << "Giro"
            << QStringList{"01.02.2021", "01.02.2021", "123456",       "Giro",
                           "Unbekannt",  "Zahlung",    "Anna, Berlin", "Buch \"Faust\"\nBand 1"};
        QTest::newRow("empty Art is Sonstiges")
            << QStringList{"Datum,Art,Brutto", "1.1.2021,,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt",
                           "Giro",       "Sonstiges",  "",    ""};
        QTest::newRow("Art of one blank stays")
            << QStringList{"Datum,Art,Brutto", "1.1.2021, ,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", " ", "", ""};
        QTest::newRow("missing Art, Name and Verwendungszweck columns")
            << QStringList{"Datum,Brutto", "1.1.2021,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt",
                           "Giro",       "Sonstiges",  "",    ""};
        QTest::newRow("a title twice: the later column counts")
            << QStringList{"Datum, Name, Brutto, Name", "1.1.2021, erster, 5, zweiter"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500",      "Unbekannt",
                           "Giro",       "Sonstiges",  " zweiter", ""};
        QTest::newRow("Art and Verwendungszweck win over Typ and Artikelbezeichnung")
            << QStringList{"Datum,Typ,Art,Brutto,Artikelbezeichnung,Verwendungszweck",
                           "1.1.2021,T,A,5,B,V"}
            << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "A", "", "V"};
        // Spreadsheets and older tools write titles in other cases.
        QTest::newRow("letter case of titles does not count")
            << QStringList{"DATUM,brutto,name", "1.1.2021,5,Anna"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500",  "Unbekannt",
                           "Giro",       "Sonstiges",  "Anna", ""};
        QTest::newRow("account name of one blank is used as it is")
            << QStringList{"Datum,Brutto", "1.1.2021,-5"} << " "
            << QStringList{"01.01.2021", "01.01.2021", "500", " ",
                           "Unbekannt",  "Sonstiges",  "",    ""};
        QTest::newRow("shell syntax is only text")
            << QStringList{"Datum,Brutto,Name", "1.1.2021,5,\"$(rm -rf ~); `id` | x && y\""}
            << "-Giro"
            << QStringList{"01.01.2021",
                           "01.01.2021",
                           "500",
                           "Unbekannt",
                           "-Giro",
                           "Sonstiges",
                           "$(rm -rf ~); `id` | x && y",
                           ""};
    }

    void buildsOneRecord()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, kontoname);
        QFETCH(QStringList, record);

        Recorder recorder;
        QCOMPARE(buchung_erzeugen(kontoname, storeOf(lines), recorder.lieferung()), 1);
        QCOMPARE(recorder.calls, QList<QStringList>{record});
    }

    void handsOverInFileOrderWithoutCarryingValuesOver()
    {
        Recorder recorder;
        const auto store = storeOf({"Datum,Brutto,Name,Verwendungszweck", "1.1.2021,5,Anna,Miete",
                                    "2.1.2021,-6,,", "3.1.2021,7,Carla,"});
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung()), 3);
        QCOMPARE(recorder.calls.size(), 3);
        QCOMPARE(recorder.calls[0].mid(6), (QStringList{"Anna", "Miete"}));
        QCOMPARE(recorder.calls[1].mid(6), (QStringList{"", ""}));
        QCOMPARE(recorder.calls[2].mid(6), (QStringList{"Carla", ""}));
        QCOMPARE(recorder.calls[1][0], "02.01.2021");
    }

    void handsOverNothingWithoutDataRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("header only") << QByteArray("\"Datum\",\"Brutto\"");
        QTest::newRow("header without a comma") << QByteArray("Kopf\n");
        QTest::newRow("blank records only") << QByteArray("Name\n\n   \r\n\n");
        QTest::newRow("header only, with a currency column")
            << QByteArray("Datum,Währung,Brutto\r\n");
        QTest::newRow("memo rows only")
            << QByteArray("Datum,Brutto,Auswirkung auf Guthaben\n1.1.2024,-5,Memo\n");
        QTest::newRow("a memo row in euros and a foreign one")
            << QByteArray("Datum,Währung,Brutto,Auswirkung auf Guthaben\n1.1.2024,EUR,-5,Memo\n"
                          "1.1.2024,USD,-6,Soll\n");
    }

    void handsOverNothingWithoutDataRecords()
    {
        QFETCH(QByteArray, file);
        Recorder recorder;
        QCOMPARE(buchung_erzeugen("Giro", storeFromFileText(file), recorder.lieferung()), 0);
        QVERIFY(recorder.calls.isEmpty());
    }

    void skipsBlankRecords()
    {
        Recorder recorder;
        const auto store = storeFromFileText("Datum,Brutto\n\n1.1.2021,5\r\n  \r\n2.1.2021,6\n\n");
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung()), 2);
        QCOMPARE(recorder.calls.size(), 2);
    }

    void refusesBeforeAnyHandOff_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");

        QTest::newRow("no Datum column") << QByteArray("Name,Brutto\nAnna,5")
                                         << "Zeile 1: Die Kopfzeile hat keine Spalte „Datum“.";
        QTest::newRow("no Brutto column") << QByteArray("Datum,Betrag\n1.1.2021,5")
                                          << "Zeile 1: Die Kopfzeile hat keine Spalte „Brutto“.";
        QTest::newRow("date not in the calendar, third data record")
            << QByteArray("Datum,Brutto\n1.1.2021,5\n2.1.2021,6\n31.02.2021,7")
            << "Zeile 4: „31.02.2021“ ist kein gültiges Datum.";
        QTest::newRow("empty date")
            << QByteArray("Datum,Brutto\n1.1.2021,5\n ,6") << "Zeile 3: Das Datum fehlt.";
        QTest::newRow("a record with fewer fields than the header")
            << QByteArray("Brutto,Datum\n5")
            << "Zeile 2 hat nur 1 der 2 Spalten der Kopfzeile – ist die Datei vollständig "
               "heruntergeladen?";
        QTest::newRow("an empty date")
            << QByteArray("Brutto,Datum\n5,") << "Zeile 2: Das Datum fehlt.";
        QTest::newRow("amount with a decimal point")
            << QByteArray("Datum,Brutto\n1.1.2021,\"5.00\"")
            << "Zeile 2: „5.00“ ist kein gültiger Betrag.";
        QTest::newRow("double minus") << QByteArray("Datum,Brutto\n1.1.2021,--3")
                                      << "Zeile 2: „--3“ ist kein gültiger Betrag.";
        QTest::newRow("empty amount")
            << QByteArray("Datum,Brutto\n1.1.2021,") << "Zeile 2: Der Betrag fehlt.";
        QTest::newRow("line counts follow a value with line breaks")
            << QByteArray("Datum,Name,Brutto\n1.1.2021,\"A\r\nB\r\nC\",5\r\nx,Y,6")
            << "Zeile 5: „x“ ist kein gültiges Datum.";
        QTest::newRow("blank lines count as lines") << QByteArray("Datum,Brutto\n\n\n1.1.2021,fünf")
                                                    << "Zeile 4: „fünf“ ist kein gültiger Betrag.";
        QTest::newRow("quote left open")
            << QByteArray("Datum,Brutto,Name\n1.1.2021,5,Anna\n2.1.2021,6,\"Bernd\n")
            << "Zeile 3: Ein Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.";
        QTest::newRow("quote left open in the header")
            << QByteArray("\"Datum,Brutto\n1.1.2021,5\n")
            << "Zeile 1: Ein Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.";
        QTest::newRow("a fee that is no amount")
            << QByteArray("Datum,Brutto,Gebühr\n1.1.2021,5,0\n2.1.2021,6,-0.35")
            << "Zeile 3: „-0.35“ ist keine gültige Gebühr.";
        QTest::newRow("a fee that is a word") << QByteArray("Datum,Brutto,Gebühr\n1.1.2021,5,zwei")
                                              << "Zeile 2: „zwei“ ist keine gültige Gebühr.";
        QTest::newRow("an English export without Datum")
            << QByteArray("Date,Time,Name,Gross\n01/02/2024,10:00:00,Anna,5.00")
            << "Zeile 1: Die Datei ist ein englischsprachiger PayPal-Export; Umbuchar liest "
               "deutschsprachige Exporte (in PayPal die Sprache auf Deutsch stellen und die Datei "
               "erneut herunterladen).";
        QTest::newRow("no row in euros")
            << QByteArray("Datum,Währung,Brutto,Auswirkung auf Guthaben\n1.1.2024,USD,5,Haben\n"
                          "2.1.2024, GBP ,6,Memo\n3.1.2024,USD,7,Haben")
            << "Die Datei enthält keine Zeile in Euro, nur Beträge in „USD“ und „GBP“; Umbuchar "
               "bucht nur Euro-Beträge.";
        QTest::newRow("a skipped row's date is still checked")
            << QByteArray("Datum,Währung,Brutto\n1.1.2024,EUR,5\n31.2.2024,USD,6")
            << "Zeile 3: „31.2.2024“ ist kein gültiges Datum.";
        QTest::newRow("a semicolon file names its line")
            << QByteArray("Datum;Name;Brutto\n1.1.2024;\"A;B\";-79,9\n2.1.2024;C;7,5,1")
            << "Zeile 3: „7,5,1“ ist kein gültiger Betrag.";
        QTest::newRow("long values are cut short")
            << QByteArray("Datum,Brutto\n1.1.2021," + QByteArray(5000, 'x'))
            << "Zeile 2: „" + QString(40, u'x') + "…“ ist kein gültiger Betrag.";
    }

    void refusesBeforeAnyHandOff()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);

        Recorder recorder;
        try {
            buchung_erzeugen("Giro", storeFromFileText(file), recorder.lieferung());
            QFAIL("the export was not refused");
        } catch (const ExportRefused& refusal) {
            QCOMPARE(refusal.message(), message);
        }
        QVERIFY(recorder.calls.isEmpty());
    }

    // A store filled record by record rather than read from a file may hold a record with
    // an open quote anywhere, not only at its end; the check finds it there too.
    void refusesAnOpenQuoteInAStoreFilledRecordByRecord()
    {
        Recorder recorder;
        const auto store = storeOf({"Datum,Brutto,Name", "1.1.2021,5,\"Anna", "2.1.2021,6,Bernd"});
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung());
            QFAIL("the export was not refused");
        } catch (const ExportRefused& refusal) {
            QCOMPARE(refusal.message(), "Zeile 2: Ein Anführungszeichen wird bis zum Ende der "
                                        "Datei nicht geschlossen.");
        }
        QVERIFY(recorder.calls.isEmpty());
    }

    void failedHandOffStopsTheRunAndSaysWhere()
    {
        Recorder recorder;
        recorder.failAtCall = 2;
        const auto store =
            storeOf({"Datum,Brutto,Name", "1.1.2021,5,A", "2.1.2021,6,B", "3.1.2021,7,C"});
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung());
            QFAIL("the failure was swallowed");
        } catch (const SendAborted& aborted) {
            QCOMPARE(aborted.uebergeben(), 1);
            QCOMPARE(aborted.zeile(), 3);
            QCOMPARE(aborted.message(),
                     "Die Übergabe brach bei der Buchung aus Zeile 3 ab; davor wurde 1 von 3 "
                     "Buchungen übergeben. Das Skript ist abgestürzt.");
        }
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls[0][6], "A");
    }

    // The run writes every record into the same texts. A delivery that keeps whole records
    // must still find each one's own values once the later, shorter or longer ones are built.
    void recordsKeptByTheDeliveryKeepTheirValues()
    {
        QList<Buchungssatz> kept;
        const auto store = storeOf(
            {"Datum,Brutto,Art,Name,Verwendungszweck",
             "31.12.2021,-1.234.567,Überweisung,Anna Lange,Miete Dezember", "1.1.2022,5,,Bo,",
             "2.1.2022,6,Zahlung,\"Carla, C.\",\"Buch \"\"Faust\"\", neu\""});
        buchung_erzeugen("Giro", store, [&kept](const Buchungssatz& satz) { kept.append(satz); });

        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[0].alsListe(),
                 (QStringList{"31.12.2021", "31.12.2021", "123456700", "Giro", "Unbekannt",
                              "Überweisung", "Anna Lange", "Miete Dezember"}));
        QCOMPARE(kept[1].alsListe(), (QStringList{"01.01.2022", "01.01.2022", "500", "Unbekannt",
                                                  "Giro", "Sonstiges", "Bo", ""}));
        QCOMPARE(kept[2].alsListe(),
                 (QStringList{"02.01.2022", "02.01.2022", "600", "Unbekannt", "Giro", "Zahlung",
                              "Carla, C.", "Buch \"Faust\", neu"}));
    }

    void viewsGiveTheValuesInTheOrderOfTheList()
    {
        const Buchungssatz satz{"d", "d2", "b", "von", "an", "art", "name", "zweck"};
        QStringList viewed;
        for (const QStringView wert : satz.alsAnsichten())
            viewed.append(wert.toString());
        QCOMPARE(viewed, satz.alsListe());
    }

    void stopsWhenAskedToAndCountsWhatWentThrough()
    {
        Recorder recorder;
        const auto store = storeOf({"Datum,Brutto", "1.1.2021,5", "", "2.1.2021,6", "3.1.2021,7"});
        QList<std::pair<qsizetype, qsizetype>> asked;
        const auto weiter = [&](qsizetype uebergeben, qsizetype gesamt) {
            asked.append({uebergeben, gesamt});
            return uebergeben < 2;
        };
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung(), weiter), 2);
        QCOMPARE(recorder.calls.size(), 2);
        QCOMPARE(asked, (QList<std::pair<qsizetype, qsizetype>>{{0, 3}, {1, 3}, {2, 3}}));
    }

    void sendingTwiceHandsEverythingOverTwice()
    {
        Recorder recorder;
        const auto store = storeOf({"Datum,Brutto", "1.1.2021,5", "2.1.2021,6"});
        buchung_erzeugen("Giro", store, recorder.lieferung());
        buchung_erzeugen("Giro", store, recorder.lieferung());
        QCOMPARE(recorder.calls.size(), 4);
        QCOMPARE(recorder.calls[2], recorder.calls[0]);
    }

    // The rules of what a row means, one case each, through a whole construction.
    void appliesTheRowRules_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QStringList>>("bookings");

        const auto aus = [](const QString& betrag, const QString& art, const QString& name,
                            const QString& zweck) {
            return QStringList{"01.01.2024", "01.01.2024", betrag, "Giro",
                               "Unbekannt",  art,          name,   zweck};
        };
        const auto ein = [](const QString& betrag, const QString& art, const QString& name,
                            const QString& zweck) {
            return QStringList{"01.01.2024", "01.01.2024", betrag, "Unbekannt",
                               "Giro",       art,          name,   zweck};
        };
        using Rows = QStringList;
        using Bookings = QList<QStringList>;
        // Datum,Name,Typ,Währung,Brutto,Gebühr,Transaktionscode,Zugehöriger,Artikelbezeichnung,
        // Auswirkung auf Guthaben
        QTest::newRow("a debit is booked") << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,0,A1,,Buch,Soll"}
                                           << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        QTest::newRow("a memo row is skipped")
            << Rows{"1.1.2024,Anna,Allgemeine Autorisierung,EUR,-5,0,A1,,Buch,Memo"} << Bookings{};
        QTest::newRow("Memo with blanks around it")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,0,A1,,Buch,\" Memo \""} << Bookings{};
        QTest::newRow("memo in small letters is no Memo")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,0,A1,,Buch,memo"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        QTest::newRow("a row in dollars is skipped")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,0,A1,,Buch,Soll",
                    "1.1.2024,Bob,Zahlung,USD,-6,0,B1,,Buch,Soll"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        QTest::newRow("EUR with blanks around it")
            << Rows{"1.1.2024,Anna,Zahlung, EUR ,-5,0,A1,,Buch,Soll"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        QTest::newRow("a fee follows its row")
            << Rows{"1.1.2024,Erika,Website-Zahlung,EUR,\"50,00\",\"-1,78\",A1,,Buch,Haben"}
            << Bookings{ein("5000", "Website-Zahlung", "Erika", "Buch"),
                        aus("178", "Gebühr", "PayPal", "Buch")};
        QTest::newRow("a fee refunded goes to the account")
            << Rows{"1.1.2024,Erika,Rückzahlung,EUR,\"-50,00\",\"1,78\",A1,,Buch,Soll"}
            << Bookings{aus("5000", "Rückzahlung", "Erika", "Buch"),
                        ein("178", "Gebühr", "PayPal", "Buch")};
        QTest::newRow("a fee of zero, and of minus zero, is none")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,\"0,00\",A1,,Buch,Soll",
                    "1.1.2024,Bob,Zahlung,EUR,-6,\"-0,00\",B1,,Buch,Soll"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch"),
                        aus("600", "Zahlung", "Bob", "Buch")};
        QTest::newRow("an empty fee is none")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5, ,A1,,Buch,Soll"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        QTest::newRow("a skipped row's fee is not booked")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,-1,A1,,Buch,Memo",
                    "1.1.2024,Bob,Zahlung,USD,-6,-1,B1,,Buch,Soll"}
            << Bookings{};
        QTest::newRow("the euro side of a conversion books as the foreign row after it")
            << Rows{"1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,P1,,Soll",
                    "1.1.2024,\"GitHub, Inc.\",Express-Checkout-Zahlung,USD,-10,0,P1,,Pro,Soll"}
            << Bookings{aus("935", "Express-Checkout-Zahlung", "GitHub, Inc.", "Pro")};
        QTest::newRow("the euro side of a conversion books as the foreign row before it")
            << Rows{"1.1.2024,\"GitHub, Inc.\",Express-Checkout-Zahlung,USD,-10,0,P1,,Pro,Soll",
                    "1.1.2024,,Allgemeine Währungsumrechnung,USD,10,0,C1,P1,,Haben",
                    "1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2, P1 ,,Soll"}
            << Bookings{aus("935", "Express-Checkout-Zahlung", "GitHub, Inc.", "Pro")};
        QTest::newRow("a conversion whose code names no foreign row keeps its own values")
            << Rows{"1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,X9,,Soll",
                    "1.1.2024,\"GitHub, Inc.\",Express-Checkout-Zahlung,USD,-10,0,P1,,Pro,Soll"}
            << Bookings{aus("935", "Allgemeine Währungsumrechnung", "", "")};
        QTest::newRow("a row that is no conversion is not folded")
            << Rows{"1.1.2024,,Bankgutschrift auf PayPal-Konto,EUR,10,0,K1,P1,,Haben",
                    "1.1.2024,\"GitHub, Inc.\",Express-Checkout-Zahlung,USD,-10,0,P1,,Pro,Soll"}
            << Bookings{ein("1000", "Bankgutschrift auf PayPal-Konto", "", "")};
        QTest::newRow("a memo row lends no name")
            << Rows{"1.1.2024,\"GitHub, Inc.\",Warenkorbartikel,USD,-10,0,P1,,Pro,Memo",
                    "1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,P1,,Soll"}
            << Bookings{aus("935", "Allgemeine Währungsumrechnung", "", "")};
        QTest::newRow("a folded row whose foreign row names no type is Sonstiges")
            << Rows{"1.1.2024,Shop,,USD,-10,0,P1,,Pro,Soll",
                    "1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,P1,,Soll"}
            << Bookings{aus("935", "Sonstiges", "Shop", "Pro")};
        // A row that names no currency is in no euro balance: skipped like any foreign row.
        QTest::newRow("a row with an empty currency is skipped, the euro row booked")
            << Rows{"1.1.2024,Anna,Zahlung,EUR,-5,0,A1,,Buch,Soll",
                    "1.1.2024,Bob,Zahlung,,-6,0,B1,,Buch,Soll"}
            << Bookings{aus("500", "Zahlung", "Anna", "Buch")};
        // A cart item carries its payment's code: the payment, listed first, lends its name.
        QTest::newRow("two foreign rows with one code: the first lends name and type")
            << Rows{"1.1.2024,Spieleladen,Express-Checkout-Zahlung,USD,-10,0,P1,,Spiel,Soll",
                    "1.1.2024,Spieleladen,Artikel,USD,-10,0,P1,,Zubehör,Soll",
                    "1.1.2024,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,P1,,Soll"}
            << Bookings{aus("935", "Express-Checkout-Zahlung", "Spieleladen", "Spiel")};
        // With the impact column, the type decides nothing.
        QTest::newRow("an authorisation the column calls Soll is booked")
            << Rows{"1.1.2024,Anna,Allgemeine Autorisierung,EUR,-5,0,A1,,Buch,Soll"}
            << Bookings{aus("500", "Allgemeine Autorisierung", "Anna", "Buch")};
    }

    void appliesTheRowRules()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QStringList>, bookings);

        Recorder recorder;
        const auto store = storeOf(
            QStringList{"Datum,Name,Typ,Währung,Brutto,Gebühr,Transaktionscode,"
                        "Zugehöriger Transaktionscode,Artikelbezeichnung,Auswirkung auf Guthaben"} +
            rows);
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung()), bookings.size());
        QCOMPARE(recorder.calls, bookings);
    }

    // Exports without "Auswirkung auf Guthaben": the type and the balance tell what moved.
    void booksWhatTheBalanceMovedWithoutTheImpactColumn_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QStringList>>("bookings");
        QTest::addColumn<QString>("zusammenfassung");

        using Rows = QStringList;
        using Bookings = QList<QStringList>;
        const auto buchung = [](const QString& datum, const QString& betrag, bool ausgehend,
                                const QString& art, const QString& name) {
            return QStringList{datum,
                               datum,
                               betrag,
                               ausgehend ? "Giro" : "Unbekannt",
                               ausgehend ? "Unbekannt" : "Giro",
                               art,
                               name,
                               ""};
        };
        // Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Netto,Guthaben
        // An older layout's authorisation and its payment: PayPal's balance moved -129,00.
        QTest::newRow("an authorisation before its payment")
            << Rows{"03.03.2025,08:00:00,Mietwagen,Allgemeine Autorisierung,EUR,\"-129,00\",0,,"
                    "\"500,00\"",
                    "05.03.2025,12:00:00,Mietwagen,Website-Zahlung,EUR,\"-129,00\",0,,\"371,00\""}
            << Bookings{buchung("05.03.2025", "12900", true, "Website-Zahlung", "Mietwagen")}
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 1, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -129,00 €; Guthabenabgleich: stimmt";
        // The memo types are told apart from bookings whatever the letter case.
        QTest::newRow("an authorisation in another letter case")
            << Rows{"03.03.2025,08:00:00,Mietwagen,autorisierung,EUR,\"-129,00\",0,,\"500,00\"",
                    "05.03.2025,12:00:00,Mietwagen,Website-Zahlung,EUR,\"-129,00\",0,,\"371,00\""}
            << Bookings{buchung("05.03.2025", "12900", true, "Website-Zahlung", "Mietwagen")}
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 1, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -129,00 €; Guthabenabgleich: stimmt";
        // A cancelled payment repeats the balance before it.
        QTest::newRow("a row whose balance did not move")
            << Rows{"01.03.2025,08:00:00,A,Zahlung,EUR,-5,0,,95",
                    "02.03.2025,08:00:00,B,Website-Zahlung,EUR,-12,0,,95",
                    "03.03.2025,08:00:00,C,Zahlung,EUR,-5,0,,90"}
            << Bookings{buchung("01.03.2025", "500", true, "Zahlung", "A"),
                        buchung("03.03.2025", "500", true, "Zahlung", "C")}
            << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 1, fremde Währung 0; Summe: -10,00 €; Guthabenabgleich: stimmt";
        // Item rows under their payment, with "..." where the values would be.
        QTest::newRow("item rows with placeholders")
            << Rows{"01.03.2025,08:00:00,Shop,Zahlung,EUR,-30,0,-30,70",
                    "01.03.2025,08:00:00,Shop,Artikel,EUR,-10,...,...,...",
                    "01.03.2025,08:00:00,Shop,Artikel,EUR,-20,…,…,…"}
            << Bookings{buchung("01.03.2025", "3000", true, "Zahlung", "Shop")}
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 2, fremde Währung 0; Summe: -30,00 €; Guthabenabgleich: stimmt";
        // A "..." row that books nothing has nothing to be without: it is booked, as 0,00.
        QTest::newRow("a placeholder row that books nothing")
            << Rows{"01.03.2025,08:00:00,Shop,Zahlung,EUR,-30,0,-30,70",
                    "01.03.2025,08:00:00,Shop,Artikel,EUR,0,...,...,..."}
            << Bookings{buchung("01.03.2025", "3000", true, "Zahlung", "Shop"),
                        buchung("01.03.2025", "000", false, "Artikel", "Shop")}
            << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -30,00 €; Guthabenabgleich: stimmt";
        // One public importer's test export writes fees without their sign: Netto tells the
        // way, and as the file's way of writing fees it is no fault of the row.
        QTest::newRow("a fee without its sign goes the way Netto says")
            << Rows{"01.03.2025,08:00:00,A,Zahlung,EUR,0,0,0,10",
                    "02.03.2025,08:00:00,Erika,Verkauf,EUR,25,\"1,5\",\"23,5\",\"33,5\""}
            << Bookings{buchung("01.03.2025", "000", false, "Zahlung", "A"),
                        buchung("02.03.2025", "2500", false, "Verkauf", "Erika"),
                        buchung("02.03.2025", "150", true, "Gebühr", "PayPal")}
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: 23,50 €; Guthabenabgleich: stimmt";
        QTest::newRow("Netto without a fee books the difference")
            << Rows{"02.03.2025,08:00:00,Erika,Verkauf,EUR,25,,\"23,5\",\"33,5\""}
            << Bookings{buchung("02.03.2025", "2500", false, "Verkauf", "Erika"),
                        buchung("02.03.2025", "150", true, "Gebühr", "PayPal")}
            << "Buchungen: 2 (davon Gebühren: 1); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: 23,50 €; Guthabenabgleich: stimmt";
        // A filtered export, listed newest first: a row of -5,00 is missing before line 2.
        QTest::newRow("a filtered export, newest first")
            << Rows{"03.03.2025,08:00:00,C,Zahlung,EUR,-5,0,,80",
                    "01.03.2025,08:00:00,A,Zahlung,EUR,-5,0,,90"}
            << Bookings{buchung("03.03.2025", "500", true, "Zahlung", "C"),
                        buchung("01.03.2025", "500", true, "Zahlung", "A")}
            << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -10,00 €; Guthabenabgleich: weicht ab ab "
               "Zeile 2: bucht -5,00 €, das Guthaben ändert sich dort um -10,00 €";
    }

    void booksWhatTheBalanceMovedWithoutTheImpactColumn()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QStringList>, bookings);
        QFETCH(QString, zusammenfassung);

        Recorder recorder;
        Uebersicht uebersicht;
        const auto store = storeOf(
            QStringList{"Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Netto,Guthaben"} + rows);
        buchung_erzeugen("Giro", store, recorder.lieferung(), {}, [&](const Uebersicht& u) {
            uebersicht = u;
            return true;
        });
        QCOMPARE(recorder.calls, bookings);
        QCOMPARE(uebersicht.zusammenfassung(), zusammenfassung);
    }

    // Dollars that no euro row accounts for, too many to add up: the question still names
    // them, as too much, rather than leave them out.
    void asksAboutForeignMoneyTooLargeToAddUp()
    {
        Uebersicht uebersicht;
        const auto store = storeOf({"Datum,Währung,Brutto,Netto", "1.1.2024,EUR,-5,-5",
                                    "2.1.2024,USD,92233720368547758,92233720368547758",
                                    "3.1.2024,USD,92233720368547758,92233720368547758"});
        Recorder recorder;
        buchung_erzeugen("Giro", store, recorder.lieferung(), {}, [&](const Uebersicht& u) {
            uebersicht = u;
            return false;
        });
        QCOMPARE(uebersicht.frage(),
                 "2 Zeilen in fremder Währung (zu viel USD) haben keine Euro-Gegenbuchung und "
                 "werden nicht gebucht; das Geld bleibt im PayPal-Guthaben dieser Währung. "
                 "Trotzdem senden?");
        QVERIFY(recorder.calls.isEmpty());
    }

    void findsTheTypeWhereEachLayoutPutsIt_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("art");
        QTest::newRow("statement: Beschreibung") << "Datum,Brutto,Beschreibung"
                                                 << "B";
        QTest::newRow("Typ before Beschreibung") << "Datum,Beschreibung,Brutto,Typ"
                                                 << "T";
        QTest::newRow("Art before both") << "Art,Datum,Beschreibung,Brutto,Typ"
                                         << "A";
    }

    void findsTheTypeWhereEachLayoutPutsIt()
    {
        QFETCH(QString, header);
        QFETCH(QString, art);
        // Every column's value is its title's first letter.
        QStringList values;
        for (const QString& title : header.split(u','))
            values.append(title == u"Datum"    ? "1.1.2024"
                          : title == u"Brutto" ? "5"
                                               : title.first(1));
        Recorder recorder;
        buchung_erzeugen("Giro", storeOf({header, values.join(u',')}), recorder.lieferung());
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls[0][5], art);
    }

    void readsASemicolonFileAtItsSemicolons()
    {
        Recorder recorder;
        const auto store = storeFromFileText("Datum;Name;Brutto;Verwendungszweck\r\n01.02.2024;"
                                             "\"Müller; Söhne\";-79,9;\"a, b\"\r\n");
        buchung_erzeugen("Giro", store, recorder.lieferung());
        QCOMPARE(recorder.calls,
                 (QList<QStringList>{{"01.02.2024", "01.02.2024", "7990", "Giro", "Unbekannt",
                                      "Sonstiges", "Müller; Söhne", "a, b"}}));
    }

    // What a send will do is known before the first hand-off, and may stop it.
    void tellsWhatTheSendWillDoBeforeTheFirstHandOff_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("ueberraschend");
        QTest::addColumn<QString>("zusammenfassung");

        // Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Transaktionscode,Zugehöriger,Guthaben
        QTest::newRow("everything adds up")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"",
                           "2.1.2024,09:00:00,B,Verkauf,EUR,\"20,00\",\"-1,00\",B1,,\"114,00\""}
            << false
            << "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; "
               "Summe: 14,00 €; Guthabenabgleich: stimmt";
        QTest::newRow("money kept in dollars reaches no booking")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"",
                           "2.1.2024,09:00:00,B,Verkauf,USD,\"20,00\",0,U1,,\"20,00\"",
                           "3.1.2024,09:00:00,C,Verkauf,USD,\"2,50\",0,U2,,\"22,50\""}
            << true
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2 (davon "
               "ohne Euro-Gegenbuchung 2: 22,50 USD); Summe: -5,00 €; Guthabenabgleich: stimmt";
        QTest::newRow("both legs of a conversion are covered by its euro side")
            << QStringList{"1.1.2024,10:00:00,G,Zahlung,USD,-10,0,P1,,-10",
                           "1.1.2024,10:00:00,,Allgemeine Währungsumrechnung,USD,10,0,C1,P1,0",
                           "1.1.2024,10:00:00,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,"
                           "P1,\"90,65\""}
            << false
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 2; "
               "Summe: -9,35 €; Guthabenabgleich: stimmt";
        // Without the impact column the type tells the cart item as a memo row.
        QTest::newRow("a cart item with its payment's code is covered by the same euro side")
            << QStringList{"1.1.2024,10:00:00,G,Zahlung,USD,-10,0,P1,,-10",
                           "1.1.2024,10:00:00,G,Warenkorbartikel,USD,-10,0,P1,,-10",
                           "1.1.2024,10:00:00,,Allgemeine Währungsumrechnung,EUR,\"-9,35\",0,C2,"
                           "P1,\"90,65\""}
            << false
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 1, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 1; "
               "Summe: -9,35 €; Guthabenabgleich: stimmt";
        QTest::newRow("bookings that miss a change of the balance")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"",
                           "3.1.2024,09:00:00,C,Zahlung,EUR,\"-7,00\",0,C1,,\"80,00\""}
            << true
            << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -12,00 €; Guthabenabgleich: weicht ab ab "
               "Zeile 3: bucht -7,00 €, das Guthaben ändert sich dort um -15,00 €";
        // A booked row without a balance cannot be followed: the send is asked about, the
        // file is not refused.
        QTest::newRow("a balance missing makes the check impossible, not the file")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"",
                           "3.1.2024,09:00:00,C,Zahlung,EUR,\"-7,00\",0,C1,,"}
            << true
            << "Buchungen: 2 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -12,00 €; Guthabenabgleich: nicht prüfbar, "
               "Zeile 3 nennt kein Guthaben";
        QTest::newRow("so does a time that is none")
            << QStringList{"1.1.2024,10 Uhr,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\""} << true
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -5,00 €; Guthabenabgleich: nicht prüfbar, "
               "Zeile 2 hat keine lesbare Uhrzeit";
        QTest::newRow("and a balance that is none")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,offen"} << true
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -5,00 €; Guthabenabgleich: nicht prüfbar, "
               "Zeile 2 hat kein lesbares Guthaben";
        // Twenty digits before the comma: more than any amount can hold, so no value at all.
        QTest::newRow("and a balance too large to read")
            << QStringList{"1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,"
                           "\"99999999999999999999,00\""}
            << true
            << "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -5,00 €; Guthabenabgleich: nicht prüfbar, "
               "Zeile 2 hat kein lesbares Guthaben";
        QTest::newRow("more places that cannot be read than are named")
            << QStringList{"1.1.2024,10 Uhr,A,Zahlung,EUR,-1,0,A1,,99",
                           "2.1.2024,10 Uhr,B,Zahlung,EUR,-1,0,B1,,98",
                           "3.1.2024,10 Uhr,C,Zahlung,EUR,-1,0,C1,,97",
                           "4.1.2024,10 Uhr,D,Zahlung,EUR,-1,0,D1,,96",
                           "5.1.2024,10:00:00,E,Zahlung,EUR,-1,0,E1,,offen"}
            << true
            << "Buchungen: 5 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
               "Guthaben 0, fremde Währung 0; Summe: -5,00 €; Guthabenabgleich: nicht prüfbar, "
               "Zeile 2 hat keine lesbare Uhrzeit; Zeile 3 hat keine lesbare Uhrzeit; Zeile 4 "
               "hat keine lesbare Uhrzeit (und 2 weitere Stellen)";
    }

    void tellsWhatTheSendWillDoBeforeTheFirstHandOff()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, ueberraschend);
        QFETCH(QString, zusammenfassung);

        Recorder recorder;
        QList<Uebersicht> asked;
        const auto store = storeOf(QStringList{"Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,"
                                               "Transaktionscode,Zugehöriger Transaktionscode,"
                                               "Guthaben"} +
                                   rows);
        const auto nachfrage = [&](const Uebersicht& uebersicht) {
            asked.append(uebersicht);
            return false;
        };
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung(), {}, nachfrage), 0);
        QVERIFY(recorder.calls.isEmpty());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].istUeberraschend(), ueberraschend);
        QCOMPARE(asked[0].zusammenfassung(), zusammenfassung);
    }

    void aRefusedExportIsNotAskedAbout()
    {
        Recorder recorder;
        bool asked = false;
        QVERIFY_THROWS_EXCEPTION(ExportRefused,
                                 buchung_erzeugen("Giro", storeOf({"Datum,Brutto", "1.1.2024,x"}),
                                                  recorder.lieferung(), {},
                                                  [&](const Uebersicht&) { return asked = true; }));
        QVERIFY(!asked);
    }

    void feeBookingsCountInProgressAndAborts()
    {
        const auto store =
            storeOf({"Datum,Brutto,Gebühr,Name", "1.1.2024,50,-2,A", "2.1.2024,-6,,B"});
        Recorder recorder;
        QList<std::pair<qsizetype, qsizetype>> asked;
        const auto weiter = [&](qsizetype uebergeben, qsizetype gesamt) {
            asked.append({uebergeben, gesamt});
            return true;
        };
        QCOMPARE(buchung_erzeugen("Giro", store, recorder.lieferung(), weiter), 3);
        // Asked before each row; the fee follows its booking without a question in between.
        QCOMPARE(asked, (QList<std::pair<qsizetype, qsizetype>>{{0, 3}, {2, 3}}));

        // Stopped right after the first row: its fee went with it, the account is not off by it.
        Recorder stopped;
        QCOMPARE(buchung_erzeugen("Giro", store, stopped.lieferung(),
                                  [](qsizetype uebergeben, qsizetype) { return uebergeben == 0; }),
                 2);
        QCOMPARE(stopped.calls.size(), 2);
        QCOMPARE(stopped.calls.last().at(5), "Gebühr");

        Recorder failing;
        failing.failAtCall = 2;
        try {
            buchung_erzeugen("Giro", store, failing.lieferung());
            QFAIL("the failure was swallowed");
        } catch (const SendAborted& aborted) {
            QCOMPARE(aborted.uebergeben(), 1);
            QCOMPARE(aborted.zeile(), 2);
            QCOMPARE(aborted.message(),
                     "Die Übergabe brach bei der Gebühr zu Zeile 2 ab; davor wurde 1 von 3 "
                     "Buchungen übergeben. Das Skript ist abgestürzt.");
        }
    }

    // What one script run carries is measured on the bookings as they go out, before the first.
    void refusesWhatNoScriptRunCanCarry_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qsizetype>("wertBytes");
        QTest::addColumn<qsizetype>("satzBytes");
        QTest::addColumn<QString>("message");

        const qsizetype zeiger = sizeof(char*);
        // 01.01.2024 twice, 500, Giro, Unbekannt and Sonstiges with their NULs: 53 bytes.
        const qsizetype ohneName = 53 + 8 * zeiger;
        const QString header = "Datum,Brutto,Name,Verwendungszweck,Gebühr,Hinweis";
        QTest::newRow("a value one byte too long")
            << QStringList{header, "1.1.2024,5,ABCDEFGHIJKLMNOPQRST,,,"} << qsizetype(20)
            << qsizetype(1000)
            << "Zeile 2: Der Name ist mit 20 Byte zu lang für einen Lauf des Buchungsskripts "
               "(höchstens 19 Byte).";
        QTest::newRow("a value at the limit")
            << QStringList{header, "1.1.2024,5,ABCDEFGHIJKLMNOPQRS,,,"} << qsizetype(20)
            << qsizetype(1000) << QString();
        QTest::newRow("bytes, not characters")
            << QStringList{header, "1.1.2024,5,ÄÖÜÄÖÜÄÖÜÄ,,,"} << qsizetype(20) << qsizetype(1000)
            << "Zeile 2: Der Name ist mit 20 Byte zu lang für einen Lauf des Buchungsskripts "
               "(höchstens 19 Byte).";
        QTest::newRow("the values together")
            << QStringList{header, "1.1.2024,5,,,,", "1.1.2024,5,ABCDEFGHIJ,KLMNOPQRST,,"}
            << qsizetype(1000) << ohneName + 19
            << QStringLiteral("Zeile 3: Die Werte der Buchung sind zusammen zu lang für einen "
                              "Lauf des Buchungsskripts (%1 von höchstens %2 Byte).")
                   .arg(ohneName + 20)
                   .arg(ohneName + 19);
        // The row's booking takes ohneName + 2; Gebühr and PayPal take three bytes more than
        // Sonstiges and A.
        QTest::newRow("the fee booking, at its row's line")
            << QStringList{header, "1.1.2024,5,A,x,-5,"} << qsizetype(1000) << ohneName + 4
            << QStringLiteral("Zeile 2: Die Werte der Buchung sind zusammen zu lang für einen "
                              "Lauf des Buchungsskripts (%1 von höchstens %2 Byte).")
                   .arg(ohneName + 5)
                   .arg(ohneName + 4);
        QTest::newRow("a NUL in a value")
            << QStringList{header, "1.1.2024,5,A,B,,", QString("2.1.2024,5,A,B") + QChar(0) + "C,,"}
            << qsizetype(1000) << qsizetype(1000)
            << "Zeile 3: Der Verwendungszweck enthält ein Nullzeichen, das sich nicht an das "
               "Buchungsskript übergeben lässt.";
        QTest::newRow("a NUL in a column nobody reads")
            << QStringList{header, QString("1.1.2024,5,A,B,,") + QChar(0)} << qsizetype(1000)
            << qsizetype(1000) << QString();
        QTest::newRow("a NUL in the name a conversion books under")
            << QStringList{"Datum,Typ,Währung,Brutto,Name,Transaktionscode,Txn-Referenzkennung",
                           QString("1.1.2024,Zahlung,USD,-10,A") + QChar(0) + "B,P1,",
                           "1.1.2024,Währungsumrechnung,EUR,-9,Von Euro,C1,P1"}
            << qsizetype(1000) << qsizetype(1000)
            << "Zeile 3: Der Name enthält ein Nullzeichen, das sich nicht an das Buchungsskript "
               "übergeben lässt.";
        QTest::newRow("a NUL in a row not booked")
            << QStringList{"Datum,Brutto,Name,Auswirkung auf Guthaben",
                           QString("1.1.2024,5,A") + QChar(0) + ",Memo"}
            << qsizetype(1000) << qsizetype(1000) << QString();
    }

    void refusesWhatNoScriptRunCanCarry()
    {
        QFETCH(QStringList, lines);
        QFETCH(qsizetype, wertBytes);
        QFETCH(qsizetype, satzBytes);
        QFETCH(QString, message);

        Recorder recorder;
        QString error;
        try {
            buchung_erzeugen("Giro", storeOf(lines), recorder.lieferung(), {}, {},
                             Uebergabegrenzen{wertBytes, satzBytes});
        } catch (const ExportRefused& refusal) {
            error = refusal.message();
        }
        QCOMPARE(error, message);
        if (!message.isEmpty())
            QVERIFY(recorder.calls.isEmpty());
    }

    void refusesAnAccountNameNoScriptRunCanCarry_data()
    {
        QTest::addColumn<QString>("kontoname");
        QTest::addColumn<QString>("message");
        QTest::newRow("a NUL") << QString("Gi") + QChar(0) + "ro"
                               << "Der Kontoname enthält ein Nullzeichen, das sich nicht an das "
                                  "Buchungsskript übergeben lässt.";
        // 19 bytes and the NUL fill a value of 20.
        QTest::newRow("one byte too long") << QString(20, u'K')
                                           << "Der Kontoname ist zu lang, um ihn an das "
                                              "Buchungsskript zu übergeben.";
        QTest::newRow("two-byte letters, one byte too long")
            << QString(10, u'Ä')
            << "Der Kontoname ist zu lang, um ihn an das Buchungsskript zu "
               "übergeben.";
    }

    // Before any row: the file is not at fault.
    void refusesAnAccountNameNoScriptRunCanCarry()
    {
        QFETCH(QString, kontoname);
        QFETCH(QString, message);
        Recorder recorder;
        try {
            buchung_erzeugen(kontoname, storeOf({"Datum,Brutto", "1.1.2024,x"}),
                             recorder.lieferung(), {}, {}, Uebergabegrenzen{20, 1000});
            QFAIL("the account name was taken");
        } catch (const ExportRefused&) {
            QFAIL("the file was blamed");
        } catch (const UmbucharError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // What a record of handed-over bookings knows a booking by, in hand-off order; the other
    // key it may have been noted under; for a repeated code, the keys earlier versions gave
    // the rows of that code (joined by blanks here).
    void keysEachBookingAsPayPalDoes_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("schluessel");
        QTest::addColumn<QStringList>("auchAls");
        QTest::addColumn<QStringList>("gruppe");

        // Datum,Uhrzeit,Name,Typ,Brutto,Gebühr,Transaktionscode
        QTest::newRow("by transaction code, a fee marked")
            << QStringList{"1.1.2024,10:00:00,Anna,Zahlung,-5,0,A1",
                           "2.1.2024,11:00:00,Erika,Verkauf,50,\"-1,78\",B2"}
            << QStringList{"T:A1", "T:B2", "T:B2:Gebühr"}
            << QStringList{"T:A1|01.01.2024|600|-500|Anna|Zahlung#1",
                           "T:B2|02.01.2024|660|5000|Erika|Verkauf#1",
                           "T:B2|02.01.2024|660|5000|Erika|Verkauf#1:Gebühr"}
            << QStringList{"", "", ""};
        // A repeated code: its rows told apart by what they hold, not by where they stand.
        QTest::newRow("a code on two booked rows")
            << QStringList{"1.1.2024,10:00:00,Anna,Zahlung,-5,0,A1",
                           "1.1.2024,10:00:00,Anna,Zahlung,-5,0,A1"}
            << QStringList{"T:A1|01.01.2024|600|-500|Anna|Zahlung#1",
                           "T:A1|01.01.2024|600|-500|Anna|Zahlung#2"}
            << QStringList{"", ""} << QStringList{"T:A1 T:A1#2", "T:A1 T:A1#2"};
        QTest::newRow("a repeated code, oldest first")
            << QStringList{"1.1.2024,10:00:00,Anna,Zahlung,-5,0,A1",
                           "2.1.2024,09:30:00,Anna,Rückzahlung,5,0,A1"}
            << QStringList{"T:A1|01.01.2024|600|-500|Anna|Zahlung#1",
                           "T:A1|02.01.2024|570|500|Anna|Rückzahlung#1"}
            << QStringList{"", ""} << QStringList{"T:A1 T:A1#2", "T:A1 T:A1#2"};
        QTest::newRow("the same, newest first")
            << QStringList{"2.1.2024,09:30:00,Anna,Rückzahlung,5,0,A1",
                           "1.1.2024,10:00:00,Anna,Zahlung,-5,0,A1"}
            << QStringList{"T:A1|02.01.2024|570|500|Anna|Rückzahlung#1",
                           "T:A1|01.01.2024|600|-500|Anna|Zahlung#1"}
            << QStringList{"", ""} << QStringList{"T:A1 T:A1#2", "T:A1 T:A1#2"};
        // Without a code: the same date, minute and amount written otherwise is the same
        // booking (a spreadsheet drops the seconds); two genuine identical rows stay two.
        QTest::newRow("without a code") << QStringList{"1.1.2024,10:00,Anna,Zahlung,\"-5,00\",0,",
                                                       "01.01.2024,10:00:00,Anna,Zahlung,-5,0, ",
                                                       "01.01.2024,10:01:00,Anna,Zahlung,-5,0,"}
                                        << QStringList{"Z:01.01.2024|600|-500|Anna|Zahlung#1",
                                                       "Z:01.01.2024|600|-500|Anna|Zahlung#2",
                                                       "Z:01.01.2024|601|-500|Anna|Zahlung#1"}
                                        << QStringList{"Z:01.01.2024|36000|-500|Anna|Zahlung#1",
                                                       "Z:01.01.2024|36000|-500|Anna|Zahlung#2",
                                                       "Z:01.01.2024|36060|-500|Anna|Zahlung#1"}
                                        << QStringList{"", "", ""};
        // A name written with a combining accent, with blanks around it and doubled inside.
        QTest::newRow("a name in another Unicode form and spacing")
            << QStringList{QString::fromUtf8("1.1.2024,10:00:59, Jo\u0308rg  Mu\u0308ller ,"
                                             "Zahlung,-5,0,"),
                           QString::fromUtf8("1.1.2024,10:00,J\u00f6rg M\u00fcller,Zahlung,-5,0,")}
            << QStringList{QString::fromUtf8(
                               "Z:01.01.2024|600|-500|J\u00f6rg M\u00fcller|Zahlung#1"),
                           QString::fromUtf8(
                               "Z:01.01.2024|600|-500|J\u00f6rg M\u00fcller|Zahlung#2")}
            << QStringList{QString::fromUtf8("Z:01.01.2024|36059|-500|Jo\u0308rg  Mu\u0308ller|"
                                             "Zahlung#1"),
                           QString::fromUtf8("Z:01.01.2024|36000|-500|J\u00f6rg M\u00fcller|"
                                             "Zahlung#1")}
            << QStringList{"", ""};
        QTest::newRow("skipped rows have no key")
            << QStringList{"1.1.2024,10:00:00,Anna,Allgemeine Autorisierung,-5,0,A1",
                           "1.1.2024,10:00:00,Anna,Zahlung,-5,0,A2"}
            << QStringList{"T:A2"} << QStringList{"T:A2|01.01.2024|600|-500|Anna|Zahlung#1"}
            << QStringList{""};
    }

    void keysEachBookingAsPayPalDoes()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, schluessel);
        QFETCH(QStringList, auchAls);
        QFETCH(QStringList, gruppe);
        Recorder recorder;
        QStringList keys, also, groups;
        Auswahl auswahl;
        auswahl.waehle = [&](const QList<Schluessel>& k) {
            for (const Schluessel& s : k) {
                keys.append(s.schluessel);
                also.append(s.auchAls);
                groups.append(s.gruppe.join(u' '));
            }
            return QList<bool>();
        };
        const auto store =
            storeOf(QStringList{"Datum,Uhrzeit,Name,Typ,Brutto,Gebühr,Transaktionscode"} + rows);
        buchung_erzeugen("Giro", store, recorder.lieferung(), {}, {}, uebergabegrenzen(), auswahl);
        QCOMPARE(keys, schluessel);
        QCOMPARE(also, auchAls);
        QCOMPARE(groups, gruppe);
        QCOMPARE(recorder.calls.size(), schluessel.size());
    }

    // The account as the record keys it.
    void keysTheAccountWithoutBlanksAroundAndCase_data()
    {
        QTest::addColumn<QString>("kontoname");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("as typed") << "girokonto"
                                  << "girokonto";
        QTest::newRow("a blank after it") << "Girokonto "
                                          << "girokonto";
        QTest::newRow("a tab before it, capitals") << "\tGIROKONTO"
                                                   << "girokonto";
        QTest::newRow("umlaut, decomposed")
            << QString::fromUtf8("U\u0308bersicht") << QString::fromUtf8("\u00fcbersicht");
        QTest::newRow("a blank inside stays") << "Giro konto"
                                              << "giro konto";
    }

    void keysTheAccountWithoutBlanksAroundAndCase()
    {
        QFETCH(QString, kontoname);
        QFETCH(QString, schluessel);
        QCOMPARE(kontoschluessel(kontoname), schluessel);
    }

    // A send that failed at the fee of a row goes on with that fee alone: the other bookings
    // are passed over, and counts and numbers are those of the chosen ones.
    void handsOverOnlyTheChosenBookings()
    {
        Recorder recorder;
        const auto store =
            storeOf({"Datum,Name,Brutto,Gebühr,Transaktionscode", "1.1.2024,Anna,-5,0,A1",
                     "2.1.2024,Erika,50,\"-1,78\",B2", "3.1.2024,Carla,7,0,C3"});
        QList<qsizetype> begonnen, uebergeben;
        QList<qsizetype> gefragt;
        QList<QList<qsizetype>> notiert;
        const Auswahl auswahl{[](const QList<Schluessel>& schluessel) {
                                  return QList<bool>{false, false, schluessel.size() == 4, true};
                              },
                              [&](qsizetype n) { begonnen.append(n); },
                              [&](qsizetype n) { uebergeben.append(n); },
                              [&](const QList<qsizetype>& n) {
                                  notiert.append(n);
                                  return true;
                              }};
        const qsizetype sent = buchung_erzeugen(
            "Giro", store, recorder.lieferung(),
            [&](qsizetype schon, qsizetype gesamt) {
                gefragt.append(gesamt * 10 + schon);
                return true;
            },
            {}, uebergabegrenzen(), auswahl);
        QCOMPARE(sent, 2);
        QCOMPARE(recorder.calls.size(), 2);
        QCOMPARE(recorder.calls[0].at(5), "Gebühr");
        QCOMPARE(recorder.calls[1].at(6), "Carla");
        QCOMPARE(begonnen, (QList<qsizetype>{2, 3}));
        QCOMPARE(uebergeben, (QList<qsizetype>{2, 3}));
        QCOMPARE(notiert, (QList<QList<qsizetype>>{{2}, {3}}));
        // Asked before Erika's row (her fee goes out) and Carla's, never before Anna's.
        QCOMPARE(gefragt, (QList<qsizetype>{20, 21}));
    }

    // Each row's bookings are noted before their runs, a booking and its fee as one: a row
    // that another send has is passed over, and one that cannot be noted is not handed over
    // and stops the send before it, with how many went.
    void notesEachRowBeforeItsRuns()
    {
        Recorder recorder;
        const auto store =
            storeOf({"Datum,Name,Brutto,Gebühr,Transaktionscode", "1.1.2024,Anna,50,\"-1,78\",A1",
                     "2.1.2024,Erika,-5,0,B2", "3.1.2024,Carla,7,0,C3", "4.1.2024,Dora,8,0,D4"});
        QList<QList<qsizetype>> notiert;
        Auswahl auswahl;
        auswahl.notieren = [&](const QList<qsizetype>& nummern) {
            notiert.append(nummern);
            if (nummern.first() == 3)
                throw UmbucharError(QStringLiteral("Der Datenträger ist voll."));
            return nummern.first() != 2; // Erika's row: another send has it
        };
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung(), {}, {}, uebergabegrenzen(),
                             auswahl);
            QFAIL("a booking that could not be noted went out");
        } catch (const SendAborted& aborted) {
            QCOMPARE(aborted.message(),
                     "Die Buchung aus Zeile 4 ließ sich nicht aufzeichnen und wurde darum nicht "
                     "übergeben; davor wurden 2 von 5 Buchungen übergeben. Der Datenträger ist "
                     "voll.");
            QCOMPARE(aborted.uebergeben(), 2);
        }
        QCOMPARE(notiert, (QList<QList<qsizetype>>{{0, 1}, {2}, {3}}));
        QCOMPARE(recorder.calls.size(), 2); // Anna's booking and its fee
        QCOMPARE(recorder.calls[1].at(5), "Gebühr");

        // A booking and its fee that cannot be noted are named as the two they are.
        auswahl.notieren = [](const QList<qsizetype>&) -> bool {
            throw UmbucharError(QStringLiteral("Der Datenträger ist voll."));
        };
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung(), {}, {}, uebergabegrenzen(),
                             auswahl);
            QFAIL("a booking that could not be noted went out");
        } catch (const SendAborted& aborted) {
            QCOMPARE(aborted.message(), "Die Buchung aus Zeile 2 und ihre Gebühr ließen sich nicht "
                                        "aufzeichnen und wurden darum nicht übergeben; davor "
                                        "wurden 0 von 5 Buchungen übergeben. Der Datenträger ist "
                                        "voll.");
        }
        QCOMPARE(recorder.calls.size(), 2);
    }

    void takesAnAccountNameAtTheLimit_data()
    {
        QTest::addColumn<QString>("kontoname");
        QTest::newRow("19 bytes") << QString(19, u'K');
        QTest::newRow("two-byte letters, 19 bytes") << QString(9, u'Ä') + u'K';
    }

    void takesAnAccountNameAtTheLimit()
    {
        QFETCH(QString, kontoname);
        Recorder recorder;
        QCOMPARE(buchung_erzeugen(kontoname, storeOf({"Datum,Brutto", "1.1.2024,5"}),
                                  recorder.lieferung(), {}, {}, Uebergabegrenzen{20, 1000}),
                 1);
        QCOMPARE(recorder.calls.first().at(4), kontoname);
    }

    // Under this system's own limits: a purpose text too long to pass unmeasured, yet short
    // enough for one run, goes out whole; one byte more is refused before any hand-off.
    void measuresALongRecordUnderTheRealLimits_data()
    {
        QTest::addColumn<qsizetype>("ueberGrenze");
        QTest::newRow("the largest value a run carries") << qsizetype(0);
        QTest::newRow("one byte more") << qsizetype(1);
    }

    void measuresALongRecordUnderTheRealLimits()
    {
        QFETCH(qsizetype, ueberGrenze);
        const Uebergabegrenzen grenzen = uebergabegrenzen();
        const QString zweck(grenzen.wertBytes - 1 + ueberGrenze, u'x');
        Recorder recorder;
        const auto store = storeOf({"Datum,Brutto,Verwendungszweck", "1.1.2024,5," + zweck});
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung(), {}, {}, grenzen);
            QCOMPARE(ueberGrenze, 0);
            QCOMPARE(recorder.calls.size(), 1);
            QCOMPARE(recorder.calls.first().at(7), zweck);
        } catch (const ExportRefused& refusal) {
            QCOMPARE(ueberGrenze, 1);
            QVERIFY(recorder.calls.isEmpty());
            QCOMPARE(refusal.message(), QStringLiteral("Zeile 2: Der Verwendungszweck ist mit %1 "
                                                       "Byte zu lang für einen Lauf des "
                                                       "Buchungsskripts (höchstens %2 Byte).")
                                            .arg(zweck.size())
                                            .arg(grenzen.wertBytes - 1));
        }
    }

    void refusesAStoreThatWasNeverLoaded()
    {
        Recorder recorder;
        QVERIFY_THROWS_EXCEPTION(UmbucharError,
                                 buchung_erzeugen("Giro", Zeilenspeicher(), recorder.lieferung()));
    }
};

QTEST_APPLESS_MAIN(TestBuchungErzeugen)
#include "tst_buchung_erzeugen.moc"

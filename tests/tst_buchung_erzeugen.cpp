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
            << QStringList{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", " Zahlung",
                           " Anna", " Miete"};
        QTest::newRow("without blanks")
            << QStringList{"Datum,Name,Art,Brutto,Verwendungszweck",
                           "01.02.2021,Anna,Zahlung,-5,Miete"}
            << "Giro"
            << QStringList{"01.02.2021", "01.02.2021", "500", "Giro", "Unbekannt", "Zahlung",
                           "Anna", "Miete"};
        QTest::newRow("income goes to the account")
            << QStringList{header, "7.3.2021, Bernd, Gutschrift, 7, "} << "Giro"
            << QStringList{"07.03.2021", "07.03.2021", "700", "Unbekannt", "Giro", " Gutschrift",
                           " Bernd", " "};
        QTest::newRow("quoted current format with Typ and Artikelbezeichnung")
            << QStringList{"\"Datum\",\"Name\",\"Typ\",\"Brutto\",\"Artikelbezeichnung\"",
                           "\"2021-02-01\",\"Anna, Berlin\",\"Zahlung\",\"-1.234,56\","
                           "\"Buch \"\"Faust\"\"\nBand 1\""}
            << "Giro"
            << QStringList{"01.02.2021",   "01.02.2021", "123456",
                           "Giro",         "Unbekannt",  "Zahlung",
                           "Anna, Berlin", "Buch \"Faust\"\nBand 1"};
        QTest::newRow("empty Art is Sonstiges")
            << QStringList{"Datum,Art,Brutto", "1.1.2021,,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "Sonstiges",
                           "", ""};
        QTest::newRow("Art of one blank stays")
            << QStringList{"Datum,Art,Brutto", "1.1.2021, ,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", " ", "", ""};
        QTest::newRow("missing Art, Name and Verwendungszweck columns")
            << QStringList{"Datum,Brutto", "1.1.2021,5"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "Sonstiges",
                           "", ""};
        QTest::newRow("a title twice: the later column counts")
            << QStringList{"Datum, Name, Brutto, Name", "1.1.2021, erster, 5, zweiter"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "Sonstiges",
                           " zweiter", ""};
        QTest::newRow("Art and Verwendungszweck win over Typ and Artikelbezeichnung")
            << QStringList{"Datum,Typ,Art,Brutto,Artikelbezeichnung,Verwendungszweck",
                           "1.1.2021,T,A,5,B,V"}
            << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "A", "", "V"};
        QTest::newRow("title case counts")
            << QStringList{"Datum,Brutto,name", "1.1.2021,5,Anna"} << "Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "Giro", "Sonstiges",
                           "", ""};
        QTest::newRow("account name of one blank is used as it is")
            << QStringList{"Datum,Brutto", "1.1.2021,-5"} << " "
            << QStringList{"01.01.2021", "01.01.2021", "500", " ", "Unbekannt", "Sonstiges", "",
                           ""};
        QTest::newRow("shell syntax is only text")
            << QStringList{"Datum,Brutto,Name", "1.1.2021,5,\"$(rm -rf ~); `id` | x && y\""}
            << "-Giro"
            << QStringList{"01.01.2021", "01.01.2021", "500", "Unbekannt", "-Giro", "Sonstiges",
                           "$(rm -rf ~); `id` | x && y", ""};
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
                                    "2.1.2021,-6", "3.1.2021,7,Carla"});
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

        QTest::newRow("no Datum column")
            << QByteArray("Name,Brutto\nAnna,5")
            << "Zeile 1: Die Kopfzeile hat keine Spalte „Datum“.";
        QTest::newRow("no Brutto column")
            << QByteArray("Datum,Betrag\n1.1.2021,5")
            << "Zeile 1: Die Kopfzeile hat keine Spalte „Brutto“.";
        QTest::newRow("date not in the calendar, third data record")
            << QByteArray("Datum,Brutto\n1.1.2021,5\n2.1.2021,6\n31.02.2021,7")
            << "Zeile 4: „31.02.2021“ ist kein gültiges Datum.";
        QTest::newRow("empty date") << QByteArray("Datum,Brutto\n1.1.2021,5\n ,6")
                                    << "Zeile 3: Das Datum fehlt.";
        QTest::newRow("date column beyond a short record")
            << QByteArray("Brutto,Datum\n5") << "Zeile 2: Das Datum fehlt.";
        QTest::newRow("amount with a decimal point")
            << QByteArray("Datum,Brutto\n1.1.2021,\"5.00\"")
            << "Zeile 2: „5.00“ ist kein gültiger Betrag.";
        QTest::newRow("double minus") << QByteArray("Datum,Brutto\n1.1.2021,--3")
                                      << "Zeile 2: „--3“ ist kein gültiger Betrag.";
        QTest::newRow("empty amount") << QByteArray("Datum,Brutto\n1.1.2021,")
                                      << "Zeile 2: Der Betrag fehlt.";
        QTest::newRow("line counts follow a value with line breaks")
            << QByteArray("Datum,Name,Brutto\n1.1.2021,\"A\r\nB\r\nC\",5\r\nx,Y,6")
            << "Zeile 5: „x“ ist kein gültiges Datum.";
        QTest::newRow("blank lines count as lines")
            << QByteArray("Datum,Brutto\n\n\n1.1.2021,fünf") << "Zeile 4: „fünf“ ist kein gültiger Betrag.";
        QTest::newRow("quote left open")
            << QByteArray("Datum,Brutto,Name\n1.1.2021,5,Anna\n2.1.2021,6,\"Bernd\n")
            << "Zeile 3: Ein Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.";
        QTest::newRow("quote left open in the header")
            << QByteArray("\"Datum,Brutto\n1.1.2021,5\n")
            << "Zeile 1: Ein Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.";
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
        const auto store = storeOf({"Datum,Brutto,Name", "1.1.2021,5,A", "2.1.2021,6,B",
                                    "3.1.2021,7,C"});
        try {
            buchung_erzeugen("Giro", store, recorder.lieferung());
            QFAIL("the failure was swallowed");
        } catch (const SendAborted& aborted) {
            QCOMPARE(aborted.uebergeben(), 1);
            QCOMPARE(aborted.zeile(), 3);
            QCOMPARE(aborted.message(), "Die Übergabe brach bei Zeile 3 ab; davor wurden 1 von 3 "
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
        const auto store = storeOf({"Datum,Brutto,Art,Name,Verwendungszweck",
                                    "31.12.2021,-1.234.567,Überweisung,Anna Lange,Miete Dezember",
                                    "1.1.2022,5,,Bo,",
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

    void refusesAStoreThatWasNeverLoaded()
    {
        Recorder recorder;
        QVERIFY_THROWS_EXCEPTION(UmbucharError,
                                 buchung_erzeugen("Giro", Zeilenspeicher(), recorder.lieferung()));
    }
};

QTEST_APPLESS_MAIN(TestBuchungErzeugen)
#include "tst_buchung_erzeugen.moc"

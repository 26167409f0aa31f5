// Whole files through the preview tool, as a person would run it.
#include "FreshDataFolder.h"
#include "Uebergabeprotokoll.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run vorschau(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VORSCHAU_PATH), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString fixture(const char* name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QString::fromUtf8(name);
}

const QByteArray titleLine = "datum,datum2,betrag,von_konto,an_konto,art,name,verwendungszweck\n";

} // namespace

class TestVorschau : public QObject
{
    Q_OBJECT

private slots:
    void writesEveryRecordOfTheCurrentFormat()
    {
        const Run run = vorschau({fixture("aktuelles-format.csv"), "Girokonto"});
        // -1.234,56 + 12,50 - 0,05 + 250; the balance goes 2.000,00 -> 1.027,89.
        QCOMPARE(
            QString::fromUtf8(run.err),
            "Buchungen: 4 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das Guthaben "
            "0, fremde Währung 0; "
            "Summe: -972,11 €; Guthabenabgleich: stimmt; schon übergeben an dieses Konto: 0\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 titleLine +
                     "\"03.01.2024\",\"03.01.2024\",\"123456\",\"Girokonto\",\"Unbekannt\","
                     "\"Handyzahlung\",\"Müller, Jörg\",\"Fahrrad \"\"Stadtflitzer\"\" 28 Zoll\"\n"
                     "\"04.01.2024\",\"04.01.2024\",\"1250\",\"Unbekannt\",\"Girokonto\","
                     "\"Zahlung im Einzugsverfahren\",\"Anna Weiß\",\"\"\n"
                     "\"05.01.2024\",\"05.01.2024\",\"005\",\"Girokonto\",\"Unbekannt\","
                     "\"Sonstiges\",\"Straßenbahn GmbH\",\"Fahrkarte; Zone $(AB)\"\n"
                     "\"06.01.2024\",\"06.01.2024\",\"25000\",\"Unbekannt\",\"Girokonto\","
                     "\"Spende erhalten\",\"Bäckerei Süß\",\"Brötchen\"\n");
    }

    void writesTheOlderFormatInWindows1252()
    {
        const Run run = vorschau({fixture("altes-format.csv"), "Kasse"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, titleLine +
                              "\"28.12.2019\",\"28.12.2019\",\"500\",\"Kasse\",\"Unbekannt\","
                              "\" Überweisung\",\" Günther Öz\",\" Miete für Dezember\"\n"
                              "\"29.12.2019\",\"29.12.2019\",\"100000\",\"Unbekannt\",\"Kasse\","
                              "\" \",\"  Café Ärmel \",\" Rückzahlung €\"\n"
                              "\"30.12.2019\",\"30.12.2019\",\"700\",\"Unbekannt\",\"Kasse\","
                              "\"  \",\" Sören\",\" \"\n");
    }

    // A spreadsheet's re-save: a memo row skipped, a fee booked after its row, and the summary
    // of it all on error output, after the bookings.
    void writesASpreadsheetReSaveAndSaysWhatItDid()
    {
        const Run run = vorschau({fixture("excel-semikolon.csv"), "Giro"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, titleLine +
                              "\"01.02.2024\",\"01.02.2024\",\"7990\",\"Giro\",\"Unbekannt\","
                              "\"Allgemeine Zahlung\",\"Müller; Söhne GmbH\",\"Werkzeug "
                              "\"\"Profi\"\", 3-teilig\"\n"
                              "\"03.02.2024\",\"03.02.2024\",\"100000\",\"Unbekannt\",\"Giro\","
                              "\"Spende erhalten\",\"Sören Groß\",\"Spende\"\n"
                              "\"03.02.2024\",\"03.02.2024\",\"3530\",\"Giro\",\"Unbekannt\","
                              "\"Gebühr\",\"PayPal\",\"Spende\"\n");
        QCOMPARE(QString::fromUtf8(run.err),
                 "Buchungen: 3 (davon Gebühren: 1); übersprungen: Memo 1, ohne Wirkung auf das "
                 "Guthaben 0, fremde Währung 0; "
                 "Summe: 884,80 €; Guthabenabgleich: stimmt; schon übergeben an dieses Konto: 0\n");
    }

    // What the record of handed-over bookings knows for the account, read and left as it was.
    void saysHowManyBookingsWereHandedOverBefore()
    {
        const FreshDataFolder daten;
        const QString pfad = daten.filePath("Umbuchar/uebergaben.sqlite");
        {
            Uebergabeprotokoll protokoll(pfad);
            // The sale of the activity download and its fee; the fee's run was stopped.
            protokoll.vermerken("Girokonto", "T:1SA77777GG7777777", Uebergabestand::Uebergeben);
            protokoll.vermerken("Girokonto", "T:1SA77777GG7777777:Gebühr",
                                Uebergabestand::Ungewiss);
            protokoll.vermerken("Tagesgeld", "T:2FA88888HH8888888", Uebergabestand::Uebergeben);
        }
        const QFileInfo vorDemLesen(pfad);

        const Run run = vorschau({fixture("aktivitaeten.csv"), "Girokonto"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.endsWith("Guthabenabgleich: stimmt; schon übergeben an dieses Konto: 2 "
                                  "(davon ungewiss: 1)\n"),
                 run.err.constData());
        QCOMPARE(QFileInfo(pfad).lastModified(), vorDemLesen.lastModified());
        QCOMPARE(QFileInfo(pfad).size(), vorDemLesen.size());
    }

    void saysWhenTheRecordCannotBeRead()
    {
        const FreshDataFolder daten;
        QVERIFY(QDir().mkpath(daten.filePath("Umbuchar")));
        QFile kaputt(daten.filePath("Umbuchar/uebergaben.sqlite"));
        QVERIFY(kaputt.open(QIODevice::WriteOnly));
        kaputt.write(QByteArray(4096, 'x'));
        kaputt.close();

        const Run run = vorschau({fixture("aktivitaeten.csv"), "Girokonto"});
        QCOMPARE(run.exitCode, 0);
        const QStringList zeilen = QString::fromUtf8(run.err).split(u'\n');
        QVERIFY2(zeilen.at(0).endsWith("; schon übergeben an dieses Konto: unbekannt"),
                 run.err.constData());
        QVERIFY2(zeilen.at(1).startsWith("Die Aufzeichnung der Übergaben „"), run.err.constData());
    }

    void keepsLineBreaksInsideTheirQuotes()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("umbruch.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"Datum\",\"Brutto\",\"Hinweis\",\"Name\"\r\n"
                   "\"1.1.2021\",\"5\",\"x\",\"zwei\r\nZeilen \"\"zitiert\"\"\"\r\n");
        file.close();

        const Run run = vorschau({file.fileName(), "Giro"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, titleLine +
                              "\"01.01.2021\",\"01.01.2021\",\"500\",\"Unbekannt\",\"Giro\","
                              "\"Sonstiges\",\"zwei\nZeilen \"\"zitiert\"\"\",\"\"\n");
    }

    void headerOnlyGivesTheTitleLineAlone()
    {
        const Run run = vorschau({fixture("nur-kopfzeile.csv"), "Giro"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, titleLine);
    }

    void failuresSayWhyOnErrorOutputAndPrintNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("message");

        const QString missing =
            QDir::toNativeSeparators(QDir::current().absoluteFilePath("fehlt.csv"));
        QTest::newRow("missing file")
            << "fehlt.csv" << QByteArray("Datei " + missing.toUtf8() + " ist nicht vorhanden\n");
        QTest::newRow("refused date")
            << fixture("ungueltiges-datum.csv")
            << QByteArray("Zeile 3: „31.02.2021“ ist kein gültiges Datum.\n");
        QTest::newRow("an English export")
            << fixture("englisch.csv")
            << QByteArray("Zeile 1: Die Datei ist ein englischsprachiger PayPal-Export; Umbuchar "
                          "liest deutschsprachige Exporte (in PayPal die Sprache auf Deutsch "
                          "stellen und die Datei erneut herunterladen).\n");
        QTest::newRow("a folder") << QStringLiteral(FIXTURE_DIR)
                                  << QByteArray("„" +
                                                QDir::toNativeSeparators(FIXTURE_DIR).toUtf8() +
                                                "“ ist ein Ordner und keine Exportdatei.\n");
    }

    void failuresSayWhyOnErrorOutputAndPrintNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, message);

        const Run run = vorschau({file, "Giro"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, message);
    }

    void wrongArgumentsShowTheUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("no account") << QStringList{fixture("nur-kopfzeile.csv")};
        QTest::newRow("empty account") << QStringList{fixture("nur-kopfzeile.csv"), ""};
        QTest::newRow("one too many") << QStringList{fixture("nur-kopfzeile.csv"), "a", "b"};
    }

    void wrongArgumentsShowTheUsage()
    {
        QFETCH(QStringList, arguments);
        const Run run = vorschau(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(run.err.startsWith("Aufruf: umbuchar-vorschau EXPORTDATEI KONTONAME\n"));
    }

    void helpGoesToStandardOutput()
    {
        const Run run = vorschau({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Aufruf: umbuchar-vorschau EXPORTDATEI KONTONAME\n"));
        QCOMPARE(run.err, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestVorschau)
#include "tst_vorschau.moc"

// The send, from choosing the export to the confirmation, through the real booking script
// bridge. This test program lives in a bundle-shaped folder (senden.app/Contents/MacOS), so
// the bridge finds Contents/Resources/buchungViaTZ2.scpt beside it: the recording script,
// which records the values of every run and fails on request.

#include "Buchungsfenster.h"
#include "Buchungsliste.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "RecordingDialogs.h"
#include "UebergebenHeute.h"
#include "RecordingScript.h"
#include "ShellScript.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QList<QStringList> aktuellesFormatFuerGirokonto = {
    {"03.01.2024", "03.01.2024", "123456", "Girokonto", "Unbekannt", "Handyzahlung", "Müller, Jörg",
     "Fahrrad \"Stadtflitzer\" 28 Zoll"},
    {"04.01.2024", "04.01.2024", "1250", "Unbekannt", "Girokonto", "Zahlung im Einzugsverfahren",
     "Anna Weiß", ""},
    {"05.01.2024", "05.01.2024", "005", "Girokonto", "Unbekannt", "Sonstiges", "Straßenbahn GmbH",
     "Fahrkarte; Zone $(AB)"},
    {"06.01.2024", "06.01.2024", "25000", "Unbekannt", "Girokonto", "Spende erhalten",
     "Bäckerei Süß", "Brötchen"},
};

enum class Then
{
    Nothing,
    CancelDialog,
    DeleteFile
};

} // namespace

Q_DECLARE_METATYPE(Then)

class TestSenden : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QString m_recording;
    RecordingDialogs m_dialogs;

    // A copy of a fixture in the working folder, so it can be changed or deleted.
    QString exportFile(const QString& fixture, const QString& name = "export.csv")
    {
        const QString path = m_work.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(FIXTURE_DIR "/") + fixture, path))
            qFatal("fixture %s missing", qPrintable(fixture));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // An export of the test's own in the working folder; its path, or the empty text when it
    // could not be written.
    QString writtenExport(const QString& name, const QByteArray& content)
    {
        QFile file(m_work.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size())
            return {};
        return file.fileName();
    }

    // Chooses `path` in the window's file dialog.
    void choose(Fenster1& window, const QString& path)
    {
        m_dialogs.nextFiles = {path};
        window.btn_datei_Action();
    }

    // Every run of the recording script so far, with its values.
    QList<QStringList> runs() const { return RecordingScript::runsIn(m_recording + "/laeufe"); }

    void failAtRun(int run) { qputenv("FAIL_AT_RUN", QByteArray::number(run)); }

private slots:
    void initTestCase()
    {
        FileTypes::registrieren();
        QVERIFY(m_work.isValid());
        const QString script =
            QCoreApplication::applicationDirPath() + "/../Resources/buchungViaTZ2.scpt";
        QFile::remove(script);
        QVERIFY(RecordingScript::installAt(script));
    }

    void init()
    {
        m_recording = m_work.filePath(QTest::currentTestFunction());
        QDir(m_recording).removeRecursively();
        QVERIFY(QDir().mkpath(m_recording));
        qputenv("RECORD_FILE", QFile::encodeName(m_recording + "/laeufe"));
        // A record of what was handed over of each test's own, empty at its start.
        qputenv("UMBUCHAR_DATENORDNER", QFile::encodeName(m_recording + "/daten/Umbuchar"));
        qunsetenv("FAIL_AT_RUN");
        m_dialogs = RecordingDialogs();
    }

    void sendsEveryRecordToTheScriptThenConfirms()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();

        QCOMPARE(m_dialogs.shownMessages, QStringList());
        QCOMPARE(runs(), aktuellesFormatFuerGirokonto);
        QCOMPARE(m_dialogs.confirmations.size(), 1);
        QCOMPARE(m_dialogs.confirmations.first().title, "Bestätigung");
        QCOMPARE(m_dialogs.confirmations.first().text, "Script ausgeführt");
        QVERIFY(m_dialogs.confirmations.first().closedByReturn);
    }

    // In the list, the keys choose: Space unticks the first and the third booking, Return
    // in the list sends nothing, and the send hands over exactly the two still ticked, in
    // the order of the file.
    void sendsExactlyTheBookingsTickedByKeyboard()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        Buchungsfenster* fenster = window.buchungsfenster();
        QVERIFY(fenster && fenster->isVisible());
        QTableView* tabelle = fenster->tabelle();
        const Buchungsliste& liste = *fenster->liste();
        QCOMPARE(liste.rowCount(), 4);
        QCOMPARE(liste.haken(), (QList<bool>{true, true, true, true}));

        // To the first row, then down and up again: a move without Ctrl selects.
        QTest::keyClick(tabelle, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(tabelle, Qt::Key_Down);
        QTest::keyClick(tabelle, Qt::Key_Up);
        QTest::keyClick(tabelle, Qt::Key_Space);
        QTest::keyClick(tabelle, Qt::Key_Down);
        QTest::keyClick(tabelle, Qt::Key_Down);
        QTest::keyClick(tabelle, Qt::Key_Space);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(tabelle, key);
        QCOMPARE(runs(), QList<QStringList>());
        QCOMPARE(liste.haken(), (QList<bool>{false, true, false, true}));
        QCOMPARE(liste.data(liste.index(0, Buchungsliste::Zeile), Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));

        window.btn_save_Action();
        QCOMPARE(m_dialogs.shownMessages, QStringList());
        QCOMPARE(m_dialogs.questionsAgain, QStringList());
        QCOMPARE(runs(), (QList<QStringList>{aktuellesFormatFuerGirokonto.at(1),
                                             aktuellesFormatFuerGirokonto.at(3)}));
        QCOMPARE(m_dialogs.confirmations.size(), 1);
        // Afterwards the list shows what went, and ticks the two left.
        QCOMPARE(liste.standText(1), uebergebenHeute(liste.standText(1)));
        QCOMPARE(liste.standText(0), QStringLiteral("neu"));
        QCOMPARE(liste.haken(), (QList<bool>{true, false, true, false}));
    }

    // A tick set on a booking handed over before brings today's question; with nothing
    // ticked nothing goes.
    void tickedBookingsHandedOverBeforeAskFirst()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QCOMPARE(runs().size(), 4);
        Buchungsliste& liste = *window.buchungsfenster()->liste();
        QCOMPARE(liste.haken(), (QList<bool>{false, false, false, false}));

        liste.setzeHaken({2}, true);
        m_dialogs.answerToSendAgain = NochEinmal::Alle;
        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{0, 1}}));
        QCOMPARE(runs().size(), 5);
        QCOMPARE(runs().last(), aktuellesFormatFuerGirokonto.at(2));

        liste.setzeHaken({0}, true);
        liste.setzeHaken({0}, false);
        window.btn_save_Action();
        QCOMPARE(m_dialogs.shownMessages.last(),
                 QStringLiteral("In der Liste „Buchungen“ ist keine Buchung angehakt; es wurde "
                                "nichts übergeben."));
        QCOMPARE(runs().size(), 5);
    }

    // A first-time user whose account already holds two of the bookings marks them, and the
    // send hands over only the rest; the question names the two marked ones. The mark taken
    // back makes a booking new again.
    void bookingsMarkedAsHandedOverStayBehind()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        Buchungsfenster* fenster = window.buchungsfenster();
        QTRY_COMPARE(fenster->kontoname(), QStringLiteral("Girokonto"));
        const Buchungsliste& liste = *fenster->liste();
        QTableView* tabelle = fenster->tabelle();
        tabelle->selectRow(0);
        tabelle->selectionModel()->select(liste.index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(fenster->vermerkenKnopf(), Qt::LeftButton);
        QCOMPARE(m_dialogs.confirmQuestions,
                 QStringList{"2 Buchungen als an „Girokonto“ übergeben vermerken? An Saldora "
                             "wird dabei nichts gesendet; beim Senden gelten sie dann als schon "
                             "übergeben.|Vermerken"});
        QCOMPARE(runs(), QList<QStringList>());
        QCOMPARE(liste.standText(0), uebergebenHeute(liste.standText(0)));
        QCOMPARE(liste.standText(1), QStringLiteral("neu"));
        QCOMPARE(liste.standText(2), uebergebenHeute(liste.standText(2)));
        QCOMPARE(liste.haken(), (QList<bool>{false, true, false, true}));

        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{2, 4}}));
        QCOMPARE(runs(), (QList<QStringList>{aktuellesFormatFuerGirokonto.at(1),
                                             aktuellesFormatFuerGirokonto.at(3)}));

        // Cancelled, nothing changes; confirmed, the first booking is new again.
        tabelle->selectRow(0);
        m_dialogs.answerToConfirm = false;
        fenster->vermerkEntfernen();
        QCOMPARE(liste.standText(0), uebergebenHeute(liste.standText(0)));
        m_dialogs.answerToConfirm = true;
        fenster->vermerkEntfernen();
        QCOMPARE(m_dialogs.confirmQuestions.last(),
                 "Den Vermerk von 1 Buchung für „Girokonto“ entfernen? Beim Senden gelten sie "
                 "dann wieder als neu.|Vermerk entfernen");
        QCOMPARE(liste.standText(0), QStringLiteral("neu"));
        QCOMPARE(liste.standText(2), uebergebenHeute(liste.standText(2)));
        QCOMPARE(m_dialogs.shownMessages, QStringList());
    }

    // Sending a file again asks first; "Alle 4 senden" books everything once more, the other
    // answers nothing, since nothing of the file is new.
    void sendingAgainAsksFirst_data()
    {
        QTest::addColumn<NochEinmal>("antwort");
        QTest::addColumn<int>("runs");
        QTest::newRow("Alle 4 senden") << NochEinmal::Alle << 8;
        QTest::newRow("Abbrechen") << NochEinmal::Abbrechen << 4;
    }

    void sendingAgainAsksFirst()
    {
        QFETCH(NochEinmal, antwort);
        QFETCH(int, runs);
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QVERIFY(m_dialogs.questionsAgain.isEmpty());
        const QDateTime gesendet = QDateTime::currentDateTime();

        m_dialogs.answerToSendAgain = antwort;
        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{0, 4}}));
        QVERIFY2(m_dialogs.questionsAgain.first().startsWith(
                     "Alle 4 Buchungen dieser Datei wurden schon an „Girokonto“ übergeben "
                     "(zuletzt am " +
                     gesendet.toString("dd.MM.yyyy") + " um "),
                 qPrintable(m_dialogs.questionsAgain.first()));
        QCOMPARE(this->runs().size(), runs);
        QCOMPARE(m_dialogs.confirmations.size(), runs / 4);
    }

    // An export that overlaps the one sent before, read by a program started anew: only its
    // new bookings go out on Return's answer.
    void anOverlappingExportSendsOnlyWhatIsNew()
    {
        {
            Fenster1 window(m_dialogs);
            choose(window, exportFile("gefiltert.csv"));
            window.ed_Kontoname()->setText("Girokonto");
            window.btn_save_Action(); // asked about the balance, and sent
        }
        QCOMPARE(runs().size(), 5);
        m_dialogs = RecordingDialogs();

        Fenster1 restarted(m_dialogs);
        choose(restarted, exportFile("aktivitaeten.csv"));
        restarted.ed_Kontoname()->setText("Girokonto");
        restarted.btn_save_Action();

        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{2, 7}}));
        QVERIFY2(m_dialogs.questionsAgain.first().startsWith(
                     "5 der 7 Buchungen dieser Datei wurden schon an „Girokonto“ übergeben"),
                 qPrintable(m_dialogs.questionsAgain.first()));
        // The sale of 05.03. and its fee, which the filtered export lacked.
        const QList<QStringList> all = runs();
        QCOMPARE(all.size(), 7);
        QCOMPARE(all.mid(5), (QList<QStringList>{
                                 {"05.03.2024", "05.03.2024", "5000", "Unbekannt", "Girokonto",
                                  "Website-Zahlung", "Erika Mustermann", "Kochbuch „Omas Küche“"},
                                 {"05.03.2024", "05.03.2024", "178", "Girokonto", "Unbekannt",
                                  "Gebühr", "PayPal", "Kochbuch „Omas Küche“"}}));
        QCOMPARE(m_dialogs.confirmations.size(), 1);

        // The same account elsewhere is another account: nothing was sent to "Tagesgeld".
        m_dialogs = RecordingDialogs();
        restarted.ed_Kontoname()->setText("Tagesgeld");
        restarted.btn_save_Action();
        QVERIFY(m_dialogs.questionsAgain.isEmpty());
        QCOMPARE(runs().size(), 14);
    }

    // What users do between two sends of the same bookings: a blank typed after the account
    // name or its letters in another case, a spreadsheet that saved the export anew (semicolons,
    // Windows-1252, times without seconds, amounts without their trailing zeros). Each used to
    // count every booking as new and, with Return's answer, book all of them twice.
    void sendingTheSameBookingsAgainIsAskedAbout_data()
    {
        QTest::addColumn<QString>("zweiteDatei");
        QTest::addColumn<QString>("zweitesKonto");
        QTest::newRow("a blank after the account") << "aktuelles-format.csv"
                                                   << "Girokonto ";
        QTest::newRow("the account in capitals") << "aktuelles-format.csv"
                                                 << "GIROKONTO";
        QTest::newRow("re-saved by a spreadsheet") << "aktuelles-format-neu-gespeichert.csv"
                                                   << "Girokonto";
    }

    void sendingTheSameBookingsAgainIsAskedAbout()
    {
        QFETCH(QString, zweiteDatei);
        QFETCH(QString, zweitesKonto);
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QCOMPARE(runs(), aktuellesFormatFuerGirokonto);

        choose(window, exportFile(zweiteDatei, "zweite.csv"));
        window.ed_Kontoname()->setText(zweitesKonto);
        window.btn_save_Action(); // Return's answer: with nothing new, "Abbrechen"
        QCOMPARE(m_dialogs.shownMessages, QStringList());
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{0, 4}}));
        QCOMPARE(runs(), aktuellesFormatFuerGirokonto);
    }

    // A code on two booked rows (a payment and its return under one code): sent in part from
    // a file oldest first, then whole from one newest first, each row goes once. The second
    // key used to follow the file's order, so the first row went twice and the other never.
    void aRepeatedCodeIsKeyedWhateverTheFileOrder()
    {
        const QByteArray kopf = "Datum,Uhrzeit,Name,Typ,Brutto,Gebühr,Transaktionscode\n";
        const QByteArray zahlung = "1.1.2024,10:00:00,Anna,Zahlung,-5,0,X1\n";
        const QByteArray rueckzahlung = "2.1.2024,09:30:00,Anna,Rückzahlung,5,0,X1\n";
        const QString aeltesteZuerst =
            writtenExport("alt-zuerst.csv", kopf + zahlung + rueckzahlung);
        const QString neuesteZuerst =
            writtenExport("neu-zuerst.csv", kopf + rueckzahlung + zahlung);
        QVERIFY(!aeltesteZuerst.isEmpty() && !neuesteZuerst.isEmpty());

        Fenster1 window(m_dialogs);
        choose(window, aeltesteZuerst);
        window.ed_Kontoname()->setText("Girokonto");
        m_dialogs.cancelWhenHandedOver = 1;
        window.btn_save_Action();
        QCOMPARE(runs().size(), 1);

        m_dialogs.cancelWhenHandedOver = -1;
        choose(window, neuesteZuerst);
        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{1, 2}}));
        const QList<QStringList> all = runs();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).at(5), "Zahlung");
        QCOMPARE(all.at(1).at(5), "Rückzahlung");
    }

    // A damaged record: the user reads why and decides; nothing is blocked without a word.
    void aDamagedRecordIsAskedAboutAndNeverBlocksSilently_data()
    {
        QTest::addColumn<bool>("senden");
        QTest::addColumn<int>("runs");
        QTest::newRow("Senden") << true << 4;
        QTest::newRow("Abbrechen") << false << 0;
    }

    void aDamagedRecordIsAskedAboutAndNeverBlocksSilently()
    {
        QFETCH(bool, senden);
        QFETCH(int, runs);
        const QString pfad = m_recording + "/daten/Umbuchar/uebergaben.sqlite";
        QVERIFY(QDir().mkpath(QFileInfo(pfad).absolutePath()));
        QFile kaputt(pfad);
        QVERIFY(kaputt.open(QIODevice::WriteOnly));
        kaputt.write(QByteArray(4096, 'x'));
        kaputt.close();

        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        m_dialogs.answerToSend = senden;
        window.btn_save_Action();

        QCOMPARE(m_dialogs.questions.size(), 1);
        QVERIFY2(m_dialogs.questions.first().startsWith("Die Aufzeichnung der Übergaben „" + pfad +
                                                        "“ lässt sich nicht "),
                 qPrintable(m_dialogs.questions.first()));
        QVERIFY(m_dialogs.questions.first().endsWith(" Trotzdem alle senden?"));
        QCOMPARE(this->runs().size(), runs);
        QCOMPARE(m_dialogs.confirmations.size(), senden ? 1 : 0);
    }

    void fileDialogAdmitsAnyFile()
    {
        Fenster1 window(m_dialogs);
        QTest::mouseClick(window.btn_datei(), Qt::LeftButton);
        QCOMPARE(m_dialogs.fileFilters, QStringList{"special/any (*)"});
    }

    void refusesToSend_data()
    {
        QTest::addColumn<QString>("kontoname");
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<Then>("then");
        QTest::addColumn<QString>("message");

        const QString kontoname = "Zuerst Kontonamen eingeben!";
        const QString datei = "Zuerst Datei auswählen";
        QTest::newRow("no account name, no file: only the name is asked for")
            << "" << false << Then::Nothing << kontoname;
        QTest::newRow("no account name, file chosen") << "" << true << Then::Nothing << kontoname;
        QTest::newRow("no file chosen") << "Giro" << false << Then::Nothing << datei;
        QTest::newRow("file chosen, then the dialog cancelled")
            << "Giro" << true << Then::CancelDialog << datei;
        QTest::newRow("file chosen, then deleted") << "Giro" << true << Then::DeleteFile << datei;
    }

    void refusesToSend()
    {
        QFETCH(QString, kontoname);
        QFETCH(bool, fileChosen);
        QFETCH(Then, then);
        QFETCH(QString, message);

        Fenster1 window(m_dialogs);
        const QString file = exportFile("aktuelles-format.csv");
        if (fileChosen)
            choose(window, file);
        if (then == Then::CancelDialog)
            choose(window, QString());
        if (then == Then::DeleteFile)
            QVERIFY(QFile::remove(file));
        window.ed_Kontoname()->setText(kontoname);
        QTest::mouseClick(window.btn_save(), Qt::LeftButton);

        QCOMPARE(m_dialogs.shownMessages, QStringList{message});
        QCOMPARE(runs().size(), 0);
        QVERIFY(m_dialogs.progressAsked.isEmpty());
        QVERIFY(m_dialogs.confirmations.isEmpty());
    }

    void cancelledDialogKeepsTheNameButForgetsTheFile()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv", "januar.csv"));
        choose(window, QString());

        QCOMPARE(window.StaticText3()->text(), "januar.csv");
        QCOMPARE(window.f(), QString());
        QCOMPARE(window.zeilen().anz_zeilen(), 4);
        QCOMPARE(m_dialogs.shownMessages, QStringList());
    }

    void blankAccountNameIsUsedUnchanged()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText(" ");
        window.btn_save_Action();

        QCOMPARE(m_dialogs.shownMessages, QStringList());
        const QList<QStringList> sent = runs();
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.at(0).at(3), " "); // von_konto of an outgoing payment
        QCOMPARE(sent.at(1).at(4), " "); // an_konto of an incoming one
    }

    void refusedExportIsReportedWithItsLineAndNothingIsSent()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("ungueltiges-datum.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();

        QCOMPARE(m_dialogs.shownMessages,
                 QStringList{"Zeile 3: „31.02.2021“ ist kein gültiges Datum. Es wurde keine "
                             "Buchung übergeben."});
        QCOMPARE(runs().size(), 0);
        QVERIFY(m_dialogs.confirmations.isEmpty());
    }

    void failingScriptIsReportedWithTheCountHandedOver()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        failAtRun(3);
        window.btn_save_Action();

        QCOMPARE(runs(), aktuellesFormatFuerGirokonto.first(2));
        QCOMPARE(m_dialogs.shownMessages.size(), 1);
        const QString message = m_dialogs.shownMessages.first();
        // The third booking stands on line 5: the second one's purpose spans two lines.
        QVERIFY2(message.startsWith(
                     "Die Übergabe brach bei der Buchung aus Zeile 5 ab; davor wurden 2 von 4 "
                     "Buchungen übergeben."),
                 qPrintable(message));
        // Long lines of the script's error output are wrapped; osascript's name the script's path.
        QVERIFY2(QString(message).replace(u'\n', u' ').contains("Saldora antwortet nicht"),
                 qPrintable(message));
        QVERIFY(m_dialogs.confirmations.isEmpty());

        // Once the script works again, sending again hands over only what did not go before.
        qunsetenv("FAIL_AT_RUN");
        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{2, 4}}));
        QVERIFY2(m_dialogs.questionsAgain.first().startsWith(
                     "2 der 4 Buchungen dieser Datei wurden schon an „Girokonto“ übergeben"),
                 qPrintable(m_dialogs.questionsAgain.first()));
        QCOMPARE(runs(), aktuellesFormatFuerGirokonto);
        QCOMPARE(m_dialogs.confirmations.size(), 1);
    }

    // The first booking script hangs, as one does whose Saldora never answers: the progress
    // window still appears after its second, "Abbrechen" in it ends the run at once, and the
    // user learns that this one booking may or may not have reached Saldora.
    void abbrechenEndsAHangingScript()
    {
        m_dialogs.realProgress = true;
        m_dialogs.progressDelay = std::chrono::seconds(1); // as the user sees it
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        failAtRun(1);
        qputenv("FAIL_HOW", "hang");
        const auto restore = qScopeGuard([] { qunsetenv("FAIL_HOW"); });

        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            auto* progress = window.findChild<QProgressDialog*>();
            QFile started(m_recording + "/laeufe.runs");
            if (!progress || !progress->isVisible() || !started.open(QIODevice::ReadOnly) ||
                started.readAll().trimmed() != "1")
                return;
            press.stop();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        press.start(20);
        window.btn_save_Action();

        QCOMPARE(runs(), QList<QStringList>());
        QCOMPARE(
            m_dialogs.shownMessages,
            QStringList{
                "Die Übergabe brach bei der Buchung aus Zeile 2 ab; davor wurden 0 von 4 Buchungen "
                "übergeben. Das Senden wurde abgebrochen, während das Buchungsskript "
                "lief; der Lauf wurde beendet. Ob diese Buchung Saldora erreicht hat, "
                "ist ungewiss; bitte in Saldora nachsehen."});
        QVERIFY(m_dialogs.confirmations.isEmpty());

        // Sent again, the uncertain booking is named apart and counts as sent.
        qunsetenv("FAIL_AT_RUN");
        press.stop();
        m_dialogs.realProgress = false;
        window.btn_save_Action();
        QCOMPARE(m_dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{3, 4}}));
        QVERIFY2(m_dialogs.questionsAgain.first().endsWith(
                     "). 1 davon ungewiss – bitte in Saldora nachsehen."),
                 qPrintable(m_dialogs.questionsAgain.first()));
        QVERIFY2(m_dialogs.questionsAgain.first().startsWith(
                     "1 der 4 Buchungen dieser Datei wurde schon an „Girokonto“ übergeben"),
                 qPrintable(m_dialogs.questionsAgain.first()));
        QCOMPARE(runs(), aktuellesFormatFuerGirokonto.mid(1));
    }

    // The window is closed in the instant after the second booking's script exited with 0,
    // before Qt has seen it end: that booking went through, and the message counts it. It
    // used to say that it was uncertain, and counted one booking too few.
    void stopJustAfterAScriptSucceededCountsItsBooking()
    {
#ifdef Q_OS_MACOS
        QSKIP("The script that waits for the test is a shell script; osascript runs scripts "
              "on macOS.");
#endif
        const QString script =
            QCoreApplication::applicationDirPath() + "/../Resources/buchungViaTZ2.scpt";
        const auto restore = qScopeGuard([script] {
            QFile::remove(script);
            RecordingScript::installAt(script);
        });
        QVERIFY(QFile::remove(script));
        QFile waiting(script);
        QVERIFY(waiting.open(QIODevice::WriteOnly));
        // The second run notes its process, then exits with 0 once the test has let it.
        waiting.write("#!/bin/sh\n"
                      "cd \"$(dirname \"$RECORD_FILE\")\"\n"
                      "n=$(( $(cat laeufe.runs 2>/dev/null || echo 0) + 1 ))\n"
                      "echo $n > laeufe.runs\n"
                      "[ $n = 2 ] || exit 0\n"
                      "echo $$ > pid.neu; mv pid.neu pid\n"
                      "while [ ! -e weiter ]; do sleep 0.01; done\n");
        waiting.close();
        QVERIFY(waiting.setPermissions(waiting.permissions() | QFileDevice::ExeOwner));

        Fenster1 window(m_dialogs);
        window.show();
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        bool endedUnseen = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QFile pid(m_recording + "/pid");
            if (!pid.open(QIODevice::ReadOnly))
                return;
            user.stop();
            QFile weiter(m_recording + "/weiter");
            QVERIFY(weiter.open(QIODevice::WriteOnly));
            weiter.close();
            // Holding the event loop, so that Qt cannot see the end before the close.
            endedUnseen = waitUntilEndedUnseen(pid.readAll().trimmed().toInt());
            window.close();
        });
        user.start(10);
        window.btn_save_Action();

        QVERIFY(endedUnseen);
        QCOMPARE(m_dialogs.shownMessages,
                 QStringList{"Abgebrochen: 2 von 4 Buchungen wurden übergeben."});
        QVERIFY(!window.isVisible());
    }

    // Money that moved in PayPal but would reach the account in no booking is a surprise: the
    // window asks before the first hand-off, and only "Senden" hands anything over.
    void surprisingExportIsAskedAboutFirst_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("senden");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("confirmations");

        const QByteArray dollarsKept =
            "Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Transaktionscode,"
            "Zugehöriger Transaktionscode,Guthaben\n"
            "1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"\n"
            "2.1.2024,09:00:00,B,Verkauf,USD,\"20,00\",0,U1,,\"20,00\"\n"
            "3.1.2024,09:00:00,C,Verkauf,USD,\"2,50\",0,U2,,\"22,50\"\n";
        const QStringList question{"2 Zeilen in fremder Währung (22,50 USD) haben keine "
                                   "Euro-Gegenbuchung und werden nicht gebucht; das Geld bleibt "
                                   "im PayPal-Guthaben dieser Währung. Trotzdem senden?"};
        QTest::newRow("dollars kept in PayPal, Abbrechen")
            << dollarsKept << false << question << 0 << 0;
        QTest::newRow("dollars kept in PayPal, Senden")
            << dollarsKept << true << question << 1 << 1;

        QFile ordinary(QStringLiteral(FIXTURE_DIR "/aktivitaeten.csv"));
        QVERIFY(ordinary.open(QIODevice::ReadOnly));
        QTest::newRow("an ordinary activity download is not asked about")
            << ordinary.readAll() << false << QStringList() << 7 << 1;

        // The same download with the sale of 05.03. filtered out: the question names the line
        // where PayPal's balance moves otherwise than the bookings.
        QFile filtered(QStringLiteral(FIXTURE_DIR "/gefiltert.csv"));
        QVERIFY(filtered.open(QIODevice::ReadOnly));
        QTest::newRow("a filtered export, asked with its line")
            << filtered.readAll() << false
            << QStringList{"Die Buchungen folgen nicht dem Euro-Guthaben der Datei: Zeile 4 bucht "
                           "-120,00 €, das Guthaben ändert sich dort um -71,78 €. Trotzdem "
                           "senden?"}
            << 0 << 0;
    }

    void surprisingExportIsAskedAboutFirst()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, senden);
        QFETCH(QStringList, questions);
        QFETCH(int, runs);
        QFETCH(int, confirmations);

        const QString path = writtenExport("frage.csv", content);
        QVERIFY(!path.isEmpty());

        Fenster1 window(m_dialogs);
        choose(window, path);
        window.ed_Kontoname()->setText("Girokonto");
        m_dialogs.answerToSend = senden;
        window.btn_save_Action();

        QCOMPARE(m_dialogs.questions, questions);
        QCOMPARE(this->runs().size(), runs);
        QCOMPARE(m_dialogs.shownMessages, QStringList());
        QCOMPARE(m_dialogs.confirmations.size(), confirmations);
    }

    // A file that holds no booking says so, where it used to confirm a send that handed nothing
    // over. A file with bookings of which none went is told apart: it says how far it got.
    void fileWithoutBookingsSaysSoInsteadOfConfirming_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("cancelWhenHandedOver");
        QTest::addColumn<QString>("message");

        const QString keine = "Die Datei enthält keine Buchungen; es wurde nichts übergeben.";
        QFile headerOnly(QStringLiteral(FIXTURE_DIR "/nur-kopfzeile.csv"));
        QVERIFY(headerOnly.open(QIODevice::ReadOnly));
        QTest::newRow("header only") << headerOnly.readAll() << -1 << keine;
        QTest::newRow("only memo rows")
            << QByteArray("Datum,Name,Typ,Währung,Brutto,Auswirkung auf Guthaben\n"
                          "1.1.2024,A,Autorisierung,EUR,\"-5,00\",Memo\n"
                          "2.1.2024,B,Zahlungsanforderung,EUR,\"7,00\",Memo\n")
            << -1 << keine;
        QFile ordinary(QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv"));
        QVERIFY(ordinary.open(QIODevice::ReadOnly));
        QTest::newRow("four bookings, stopped before the first")
            << ordinary.readAll() << 0 << "Abgebrochen: 0 von 4 Buchungen wurden übergeben.";
    }

    void fileWithoutBookingsSaysSoInsteadOfConfirming()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, cancelWhenHandedOver);
        QFETCH(QString, message);

        const QString path = writtenExport("leer.csv", content);
        QVERIFY(!path.isEmpty());

        Fenster1 window(m_dialogs);
        choose(window, path);
        window.ed_Kontoname()->setText("Girokonto");
        m_dialogs.cancelWhenHandedOver = cancelWhenHandedOver;
        window.btn_save_Action();

        QCOMPARE(m_dialogs.shownMessages, QStringList{message});
        QCOMPARE(runs().size(), 0);
        QVERIFY(m_dialogs.confirmations.isEmpty());
    }

    void sendUsesTheLinesReadWhenTheFileWasChosen()
    {
        Fenster1 window(m_dialogs);
        const QString file = exportFile("aktuelles-format.csv");
        choose(window, file);
        QFile changed(file);
        QVERIFY(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write("Datum,Name,Brutto\n1.1.2024,Neu,1\n");
        changed.close();
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();

        QCOMPARE(runs(), aktuellesFormatFuerGirokonto);
    }

    void missingFileIsReportedWithItsPathAndTheStoreKept()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        const QString missing = m_work.filePath("fehlt.csv");
        choose(window, missing);

        QCOMPARE(m_dialogs.shownMessages, QStringList{"Datei " + QDir::toNativeSeparators(missing) +
                                                      " ist nicht vorhanden"});
        QCOMPARE(window.zeilen().anz_zeilen(), 4);
        QCOMPARE(window.StaticText3()->text(), QString()); // no name of a file that is not loaded

        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QCOMPARE(m_dialogs.shownMessages.last(), "Zuerst Datei auswählen");
        QCOMPARE(runs().size(), 0);
    }

    void fileNameIsShownAsItIsNotAsMarkup()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv", "<b>fett.csv"));
        QCOMPARE(window.StaticText3()->text(), "<b>fett.csv");
        QCOMPARE(window.StaticText3()->textFormat(), Qt::PlainText);
    }

    void unreadableChoiceNeverSendsTheFormerFile()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        const QString folder = m_work.filePath("ordner.csv");
        QVERIFY(QDir().mkpath(folder));
        choose(window, folder);
        QCOMPARE(m_dialogs.shownMessages.size(), 1);
        QVERIFY(m_dialogs.shownMessages.first().contains("ist ein Ordner"));
        QCOMPARE(window.StaticText3()->text(), QString());

        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QCOMPARE(m_dialogs.shownMessages.last(), "Zuerst Datei auswählen");
        QCOMPARE(runs().size(), 0);
    }

    void cancellingStopsAfterTheCurrentBookingAndTellsTheCount()
    {
        Fenster1 window(m_dialogs);
        choose(window, exportFile("aktuelles-format.csv"));
        window.ed_Kontoname()->setText("Girokonto");
        m_dialogs.cancelWhenHandedOver = 2;
        window.btn_save_Action();

        QCOMPARE(runs(), aktuellesFormatFuerGirokonto.first(2));
        const QList<QPair<qsizetype, qsizetype>> asked = {{0, 4}, {1, 4}, {2, 4}};
        QCOMPARE(m_dialogs.progressAsked, asked);
        QCOMPARE(m_dialogs.shownMessages,
                 QStringList{"Abgebrochen: 2 von 4 Buchungen wurden übergeben."});
        QVERIFY(m_dialogs.confirmations.isEmpty());
    }
};

QTEST_MAIN(TestSenden)
#include "tst_senden.moc"

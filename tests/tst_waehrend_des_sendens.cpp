// What the window does with the user's clicks while a send runs. Each hand-off waits for its
// booking script in an event loop, so clicks that were queued meanwhile reach the window in
// the middle of the send: none of them may start a second send inside the first, replace the
// line store under it or end the program under it.
#include "DeliveryError.h"
#include "Fenster1.h"
#include "FreshDataFolder.h"
#include "RecordingDialogs.h"
#include "Uebergabeprotokoll.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <optional>

namespace {

enum class Klick
{
    Senden,
    DateiAuswaehlen,
    Ende,
    FensterSchliessen
};

} // namespace

Q_DECLARE_METATYPE(Klick)

class TestWaehrendDesSendens : public QObject
{
    Q_OBJECT

private slots:
    // A record of what was handed over of each case's own, empty at its start.
    void init()
    {
        m_daten.reset();
        m_daten.emplace();
    }

    void clickDuringTheSecondHandOff_data()
    {
        QTest::addColumn<Klick>("klick");
        QTest::addColumn<int>("handedOver");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<bool>("windowOpenAfterwards");

        const QStringList stopped{"Abgebrochen: 2 von 4 Buchungen wurden übergeben."};
        QTest::newRow("An Saldora senden: no second send, the first one ends whole")
            << Klick::Senden << 4 << QStringList() << 1 << true;
        QTest::newRow("Datei auswählen: no file dialog, the store stays")
            << Klick::DateiAuswaehlen << 4 << QStringList() << 1 << true;
        QTest::newRow("Ende: stops after the current booking and says how far it got")
            << Klick::Ende << 2 << stopped << 0 << true;
        QTest::newRow("closing the window: stops, says how far it got, then closes")
            << Klick::FensterSchliessen << 2 << stopped << 0 << false;
    }

    void clickDuringTheSecondHandOff()
    {
        QFETCH(Klick, klick);
        QFETCH(int, handedOver);
        QFETCH(QStringList, messages);
        QFETCH(int, confirmations);
        QFETCH(bool, windowOpenAfterwards);

        RecordingDialogs dialogs;
        QList<QStringList> delivered;
        Fenster1* window = nullptr;
        bool clicked = false;
        Fenster1 fenster(dialogs, [&](const Buchungssatz& satz) {
            delivered.append(satz.alsListe());
            if (delivered.size() != 2 || std::exchange(clicked, true))
                return;
            QVERIFY(window->sendetGerade());
            QObject* target = window;
            const char* slot = "close";
            if (klick == Klick::Senden)
                target = window->btn_save();
            else if (klick == Klick::DateiAuswaehlen)
                target = window->btn_datei();
            else if (klick == Klick::Ende)
                target = window->btn_quit();
            if (target != window)
                slot = "click";
            // Queued, as a click arrives while the bridge waits for the script.
            QVERIFY(QMetaObject::invokeMethod(target, slot, Qt::QueuedConnection));
            QCoreApplication::processEvents();
        });
        window = &fenster;
        fenster.show();
        dialogs.nextFiles = {QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv"),
                             QStringLiteral(FIXTURE_DIR "/altes-format.csv")};
        fenster.btn_datei_Action();
        fenster.ed_Kontoname()->setText("Girokonto");
        fenster.btn_save_Action();

        QCOMPARE(delivered.size(), handedOver);
        QCOMPARE(dialogs.shownMessages, messages);
        QCOMPARE(dialogs.confirmations.size(), confirmations);
        QCOMPARE(dialogs.fileFilters.size(), 1);
        QCOMPARE(fenster.zeilen().anz_zeilen(), 4);
        QCOMPARE(fenster.isVisible(), windowOpenAfterwards);
        QVERIFY(!fenster.sendetGerade());

        // Whatever happened, the window is ready for the next send, which asks about what went
        // before and, with "Alle 4 senden", goes through whole.
        if (!windowOpenAfterwards)
            return;
        delivered.clear();
        dialogs.shownMessages.clear();
        dialogs.answerToSendAgain = NochEinmal::Alle;
        fenster.btn_save_Action();
        QCOMPARE(dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{4 - handedOver, 4}}));
        QCOMPARE(delivered.size(), 4);
        QCOMPARE(dialogs.shownMessages, QStringList());
    }

    // A stop that waits among the events when the send begins (Ctrl+Q or a signal while a
    // large file was checked) is taken before the first run: no run starts to be ended again
    // and leave an uncertain booking behind.
    void aStopAskedForBeforeTheFirstHandOffStartsNoRun_data()
    {
        QTest::addColumn<Klick>("klick");
        QTest::addColumn<bool>("windowOpenAfterwards");
        QTest::newRow("Ende") << Klick::Ende << true;
        QTest::newRow("closing the window") << Klick::FensterSchliessen << false;
    }

    void aStopAskedForBeforeTheFirstHandOffStartsNoRun()
    {
        QFETCH(Klick, klick);
        QFETCH(bool, windowOpenAfterwards);
        RecordingDialogs dialogs;
        int delivered = 0;
        Fenster1 fenster(dialogs, [&](const Buchungssatz&) { ++delivered; });
        fenster.show();
        dialogs.nextFiles = {QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")};
        fenster.btn_datei_Action();
        fenster.ed_Kontoname()->setText("Girokonto");
        if (klick == Klick::Ende)
            QVERIFY(QMetaObject::invokeMethod(fenster.btn_quit(), "click", Qt::QueuedConnection));
        else
            QVERIFY(QMetaObject::invokeMethod(&fenster, "close", Qt::QueuedConnection));
        fenster.btn_save_Action();

        QCOMPARE(delivered, 0);
        QCOMPARE(dialogs.shownMessages,
                 QStringList{"Abgebrochen: 0 von 4 Buchungen wurden übergeben."});
        QCOMPARE(fenster.isVisible(), windowOpenAfterwards);
        // Nothing was begun: sent again, all four are new, and none is uncertain.
        if (!windowOpenAfterwards)
            return;
        fenster.btn_save_Action();
        QVERIFY(dialogs.questionsAgain.isEmpty());
        QCOMPARE(delivered, 4);
    }

    // Another program holds the record for longer than the send waits (five seconds): the
    // booking that cannot be noted before its run does not go, and one whose success cannot
    // be noted counts as uncertain. Sent again with Return's answers once the record is free,
    // every booking has gone exactly once.
    void aRecordLockedByAnotherProgram_data()
    {
        QTest::addColumn<int>("gesperrtAb"); // the run during which the lock is taken; 0: before
        QTest::addColumn<int>("davor");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("neuBeimZweiten");

        const QString gesperrt =
            "ein anderes Programm, etwa ein zweites Umbuchar, hält sie länger als 5 Sekunden "
            "gesperrt. Bitte warten, bis es fertig ist, und dann erneut senden.";
        QTest::newRow("locked before the send")
            << 0 << 0
            << "Die Buchung aus Zeile 2 ließ sich nicht aufzeichnen und wurde darum nicht "
               "übergeben; davor wurden 0 von 4 Buchungen übergeben. Die Aufzeichnung der "
               "Übergaben „%1“ lässt sich nicht schreiben: " +
                   gesperrt
            << 4;
        QTest::newRow("locked while the second booking runs")
            << 2 << 2
            << "Angehalten: 2 von 4 Buchungen wurden übergeben, die letzte ließ sich aber nicht "
               "als übergeben aufzeichnen und gilt beim nächsten Senden als ungewiss. Die "
               "Aufzeichnung der Übergaben „%1“ lässt sich nicht schreiben: " +
                   gesperrt
            << 2;
        // Every booking went: no "Angehalten".
        QTest::newRow("locked while the last booking runs")
            << 4 << 4
            << "Alle 4 Buchungen wurden übergeben, die letzte ließ sich aber nicht als übergeben "
               "aufzeichnen und gilt beim nächsten Senden als ungewiss. Die Aufzeichnung der "
               "Übergaben „%1“ lässt sich nicht schreiben: " +
                   gesperrt
            << 0;
    }

    void aRecordLockedByAnotherProgram()
    {
        QFETCH(int, gesperrtAb);
        QFETCH(int, davor);
        QFETCH(QString, meldung);
        QFETCH(int, neuBeimZweiten);
        const QString pfad = Uebergabeprotokoll::standardPfad();
        sqlite3* anderes = nullptr;
        const auto sperren = [&] {
            QVERIFY(QDir().mkpath(QFileInfo(pfad).absolutePath()));
            QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &anderes), SQLITE_OK);
            QCOMPARE(sqlite3_exec(anderes, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        };
        RecordingDialogs dialogs;
        QStringList delivered;
        Fenster1 fenster(dialogs, [&](const Buchungssatz& satz) {
            delivered.append(satz.alsListe().first());
            if (delivered.size() == gesperrtAb)
                sperren();
        });
        dialogs.nextFiles = {QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")};
        fenster.btn_datei_Action();
        fenster.ed_Kontoname()->setText("Girokonto");
        if (gesperrtAb == 0) {
            Uebergabeprotokoll{pfad}; // as an earlier send left it
            sperren();
        }
        fenster.btn_save_Action();
        QCOMPARE(delivered.size(), davor);
        QCOMPARE(dialogs.shownMessages, QStringList{meldung.arg(QDir::toNativeSeparators(pfad))});
        for (const QString& text : std::as_const(dialogs.shownMessages))
            QVERIFY(!text.contains("löscht die Datei"));

        sqlite3_close(anderes); // the other program lets go
        dialogs.shownMessages.clear();
        fenster.btn_save_Action();
        QCOMPARE(dialogs.shownMessages, QStringList());
        if (davor > 0)
            QCOMPARE(dialogs.offeredAgain,
                     (QList<QPair<qsizetype, qsizetype>>{{neuBeimZweiten, 4}}));
        QCOMPARE(delivered, (QStringList{"03.01.2024", "04.01.2024", "05.01.2024", "06.01.2024"}));
    }

    // A booking's run ended part-way leaves it uncertain, and its fee with it: the two were
    // noted as one, and the fee must not go out alone on the next send's Return.
    void aBookingStoppedDuringItsRunLeavesItsFeeUncertainToo()
    {
        QTemporaryDir ordner;
        QFile datei(ordner.filePath("gebuehr.csv"));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write("Datum,Name,Brutto,Gebühr,Transaktionscode\n"
                    "1.1.2024,Anna,50,\"-1,78\",A1\n"
                    "2.1.2024,Berta,-5,0,B2\n");
        datei.close();
        RecordingDialogs dialogs;
        QStringList delivered;
        bool anhalten = true;
        Fenster1 fenster(dialogs, [&](const Buchungssatz& satz) {
            if (std::exchange(anhalten, false))
                throw BookingStopped(BookingStopped::Stand::Unterbrochen);
            delivered.append(satz.alsListe().at(6));
        });
        dialogs.nextFiles = {datei.fileName()};
        fenster.btn_datei_Action();
        fenster.ed_Kontoname()->setText("Girokonto");
        fenster.btn_save_Action();
        QCOMPARE(dialogs.shownMessages.size(), 1);
        QVERIFY2(dialogs.shownMessages.first().startsWith(
                     "Die Übergabe brach bei der Buchung aus Zeile 2 ab; davor wurden 0 von 3 "),
                 qPrintable(dialogs.shownMessages.first()));

        fenster.btn_save_Action();
        QCOMPARE(dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{1, 3}}));
        QVERIFY2(dialogs.questionsAgain.first().endsWith(
                     " 2 davon ungewiss – bitte in Saldora nachsehen."),
                 qPrintable(dialogs.questionsAgain.first()));
        QCOMPARE(delivered, QStringList{"Berta"});
    }

    // The record locked while a booking with a fee runs: the fee still goes (the two are
    // one), neither can be noted as handed over, and the message counts both.
    void aRecordLockedDuringABookingWithAFeeCountsBoth()
    {
        QTemporaryDir ordner;
        QFile datei(ordner.filePath("gebuehr.csv"));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write("Datum,Name,Brutto,Gebühr,Transaktionscode\n"
                    "1.1.2024,Anna,50,\"-1,78\",A1\n"
                    "2.1.2024,Berta,-5,0,B2\n");
        datei.close();
        const QString pfad = Uebergabeprotokoll::standardPfad();
        sqlite3* anderes = nullptr;
        RecordingDialogs dialogs;
        QStringList delivered;
        Fenster1 fenster(dialogs, [&](const Buchungssatz& satz) {
            delivered.append(satz.alsListe().at(5) + ' ' + satz.alsListe().at(6));
            if (delivered.size() == 1) {
                QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &anderes), SQLITE_OK);
                QCOMPARE(sqlite3_exec(anderes, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                         SQLITE_OK);
            }
        });
        dialogs.nextFiles = {datei.fileName()};
        fenster.btn_datei_Action();
        fenster.ed_Kontoname()->setText("Girokonto");
        fenster.btn_save_Action();
        QCOMPARE(delivered, (QStringList{"Sonstiges Anna", "Gebühr PayPal"}));
        QCOMPARE(dialogs.shownMessages.size(), 1);
        QVERIFY2(dialogs.shownMessages.first().startsWith(
                     "Angehalten: 2 von 3 Buchungen wurden übergeben, die letzten 2 ließen sich "
                     "aber nicht als übergeben aufzeichnen und gelten beim nächsten Senden als "
                     "ungewiss. Die Aufzeichnung der Übergaben „"),
                 qPrintable(dialogs.shownMessages.first()));

        sqlite3_close(anderes);
        fenster.btn_save_Action();
        QCOMPARE(dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{1, 3}}));
        QCOMPARE(delivered, (QStringList{"Sonstiges Anna", "Gebühr PayPal", "Sonstiges Berta"}));
    }

private:
    std::optional<FreshDataFolder> m_daten;
};

QTEST_MAIN(TestWaehrendDesSendens)
#include "tst_waehrend_des_sendens.moc"

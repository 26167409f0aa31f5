// What the main window remembers from one start to the next: the account name of the last send
// that handed something over, and the folder of the last file chosen. Each "start" is a new
// window over the same data folder, which is fresh for every case.

#include "Fenster1.h"
#include "FreshDataFolder.h"
#include "RecordingDialogs.h"
#include "UmbucharError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The path of the fixture file is built from the compile-time FIXTURE_DIR.
const QString aktuell = QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv");

// A copy of a fixture in `folder`, so that the folder is one of the test's own.
QString copyInto(const QTemporaryDir& folder, const QString& fixture)
{
    // The copy keeps the fixture's file name, for example "<folder>/aktuelles-format.csv".
    const QString path = folder.filePath(QFileInfo(fixture).fileName());
    QFile::copy(fixture, path);
    return path;
}

// These are the ways the second send in `nameIsRememberedOnlyWhenSomethingWasHandedOver` ends, one
// per data row.
enum class Ende
{
    KeinKontoname,
    KeineDatei,
    FrageAbgelehnt,
    KeineBuchung,
    VorDerErstenAbgebrochen,
    NachDerErstenAbgebrochen,
    SkriptFehlerNachDerErsten,
    Gesendet,
};

} // namespace

// The enum must be registered as a metatype for `addColumn<Ende>` and `QFETCH`.
Q_DECLARE_METATYPE(Ende)

class TestMerken : public QObject
{
    Q_OBJECT

private slots:
    // This runs before every test function and every data row. The old folder is destroyed before
    // the new one is made.
    void init()
    {
        m_daten.reset();
        m_daten.emplace();
    }

    void firstStartHasNoNameAndOpensInDownloads()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        QCOMPARE(window.ed_Kontoname()->text(), QString());
        window.btn_datei_Action();
        // `fileFolders` records the folder each file dialog opened in. The first start has only
        // the writable Downloads location.
        QCOMPARE(dialogs.fileFolders,
                 QStringList{QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
    }

    void nameOfTheLastSendIsThereAtTheNextStartSelected()
    {
        QTemporaryDir folder;
        {
            RecordingDialogs dialogs;
            Fenster1 window(dialogs, [](const Buchungssatz&) {});
            dialogs.nextFiles = {copyInto(folder, aktuell)};
            window.btn_datei_Action();
            window.ed_Kontoname()->setText(" Girokonto");
            window.btn_save_Action();
            QCOMPARE(dialogs.confirmations.size(), 1);
        }

        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        // As typed, blank and all: the record is no business of the field's.
        QCOMPARE(window.ed_Kontoname()->text(), " Girokonto");
        // The remembered name arrives fully selected, so typing replaces it and gives "Kasse"
        // instead of " GirokontoKasse".
        QCOMPARE(window.ed_Kontoname()->selectedText(), " Girokonto");
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.ed_Kontoname());
        QTest::keyClicks(window.ed_Kontoname(), "Kasse");
        QCOMPARE(window.ed_Kontoname()->text(), "Kasse");
    }

    // Only a send that handed something over makes its name the one to offer next time.
    void nameIsRememberedOnlyWhenSomethingWasHandedOver_data()
    {
        QTest::addColumn<Ende>("ende");
        QTest::addColumn<QString>("remembered");

        QTest::newRow("no account name typed") << Ende::KeinKontoname << "Girokonto";
        QTest::newRow("no file chosen") << Ende::KeineDatei << "Girokonto";
        QTest::newRow("question answered with Abbrechen") << Ende::FrageAbgelehnt << "Girokonto";
        QTest::newRow("file without bookings") << Ende::KeineBuchung << "Girokonto";
        QTest::newRow("cancelled before the first booking")
            << Ende::VorDerErstenAbgebrochen << "Girokonto";
        QTest::newRow("cancelled after the first booking")
            << Ende::NachDerErstenAbgebrochen << "Kasse";
        QTest::newRow("script failed after the first booking")
            << Ende::SkriptFehlerNachDerErsten << "Kasse";
        QTest::newRow("sent whole") << Ende::Gesendet << "Kasse";
    }

    void nameIsRememberedOnlyWhenSomethingWasHandedOver()
    {
        QFETCH(Ende, ende);
        QFETCH(QString, remembered);

        {
            RecordingDialogs dialogs;
            Fenster1 window(dialogs, [](const Buchungssatz&) {});
            dialogs.nextFiles = {aktuell};
            window.btn_datei_Action();
            window.ed_Kontoname()->setText("Girokonto");
            window.btn_save_Action();
            QCOMPARE(dialogs.confirmations.size(), 1);
        }
        {
            RecordingDialogs dialogs;
            int handedOver = 0;
            Fenster1 window(dialogs, [&](const Buchungssatz&) {
                // The throw comes before the increment, so the failing second booking is not
                // counted and `handedOver` stays at 1.
                if (ende == Ende::SkriptFehlerNachDerErsten && handedOver == 1)
                    throw UmbucharError("Das Skript ist fehlgeschlagen.");
                ++handedOver;
            });
            QString file = aktuell;
            // Filtered: PayPal's balance moves otherwise than the bookings, which is asked first.
            if (ende == Ende::FrageAbgelehnt)
                file = QStringLiteral(FIXTURE_DIR "/gefiltert.csv");
            if (ende == Ende::KeineBuchung)
                file = QStringLiteral(FIXTURE_DIR "/nur-kopfzeile.csv");
            if (ende != Ende::KeineDatei) {
                dialogs.nextFiles = {file};
                window.btn_datei_Action();
            }
            window.ed_Kontoname()->setText(ende == Ende::KeinKontoname ? "" : "Kasse");
            // The send question is declined only in the FrageAbgelehnt row.
            dialogs.answerToSend = ende != Ende::FrageAbgelehnt;
            // Per the rows, a value of 0 lets nothing through and "Girokonto" stays. A value of 1
            // lets one booking through and "Kasse" is remembered.
            if (ende == Ende::VorDerErstenAbgebrochen)
                dialogs.cancelWhenHandedOver = 0;
            if (ende == Ende::NachDerErstenAbgebrochen)
                dialogs.cancelWhenHandedOver = 1;
            window.btn_save_Action();
            if (ende == Ende::FrageAbgelehnt)
                QCOMPARE(dialogs.questions.size(), 1);
            // This ties the expectation to what the handler actually received: "Kasse" exactly
            // when at least one booking was handed over.
            QCOMPARE(handedOver > 0, remembered == "Kasse");
        }

        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        QCOMPARE(window.ed_Kontoname()->text(), remembered);
    }

    void fileDialogOpensWhereTheLastFileWasChosen()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        {
            RecordingDialogs dialogs;
            Fenster1 window(dialogs, [](const Buchungssatz&) {});
            // The dialog answers are used in order: a file in `first`, then an empty answer (a
            // cancel), then a file in `second`.
            dialogs.nextFiles = {copyInto(first, aktuell), QString(), copyInto(second, aktuell)};
            window.btn_datei_Action();
            // A cancelled dialog chose no folder.
            window.btn_datei_Action();
            QCOMPARE(dialogs.fileFolders.at(1), first.path());
            window.btn_datei_Action();
            // The cancel left the remembered folder at `first`, so the third dialog still opens
            // there.
            QCOMPARE(dialogs.fileFolders.at(2), first.path());
        }
        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        window.btn_datei_Action();
        // The new start opens in `second`, the folder of the last file actually chosen.
        QCOMPARE(dialogs.fileFolders, QStringList{second.path()});
    }

    void aRememberedFolderThatIsGoneGivesDownloads()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        {
            RecordingDialogs dialogs;
            Fenster1 window(dialogs, [](const Buchungssatz&) {});
            dialogs.nextFiles = {copyInto(*folder, aktuell)};
            window.btn_datei_Action();
        }
        // Deleting the folder before the next start leaves the remembered path pointing nowhere.
        folder.reset();
        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        window.btn_datei_Action();
        QCOMPARE(dialogs.fileFolders,
                 QStringList{QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
    }

    // A data folder of a test's own holds the settings too, so no test meets the user's
    // account name or another test's.
    void settingsFollowTheDataFolder()
    {
        {
            RecordingDialogs dialogs;
            Fenster1 window(dialogs, [](const Buchungssatz&) {});
            dialogs.nextFiles = {aktuell};
            window.btn_datei_Action();
            window.ed_Kontoname()->setText("Girokonto");
            window.btn_save_Action();
        }
#ifndef Q_OS_MACOS
        // The ini file's place is checked everywhere except macOS.
        QVERIFY(QFile::exists(m_daten->filePath("Umbuchar/einstellungen.ini")));
#endif
        // Swapping in a fresh data folder must give a start with no name and the Downloads folder,
        // as on a first start.
        m_daten.reset();
        m_daten.emplace();
        RecordingDialogs dialogs;
        Fenster1 window(dialogs, [](const Buchungssatz&) {});
        QCOMPARE(window.ed_Kontoname()->text(), QString());
        window.btn_datei_Action();
        QCOMPARE(dialogs.fileFolders,
                 QStringList{QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
    }

private:
    // The folder is held in an optional so that `init` and a test can replace it while the test
    // object lives.
    std::optional<FreshDataFolder> m_daten;
};

QTEST_MAIN(TestMerken)
#include "tst_merken.moc"

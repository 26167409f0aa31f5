// The window "Buchungen": every row of the loaded export with its Stand and its Prüfung as
// text, opened by loading a file and from the menu, following the account name typed.
#include "Buchungsfenster.h"
#include "Buchungsliste.h"
#include "ExportReader.h"
#include "Fenster1.h"
#include "FreshDataFolder.h"
#include "Menue.h"
#include "RecordingDialogs.h"
#include "UebergebenHeute.h"
#include "Uebergabeprotokoll.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A booking with a fee, a memo, a foreign row, a blank line, a booking handed over before, a
// row at which the balance does not move, and a row that fits again.
const QByteArray gemischt =
    "Datum,Uhrzeit,Zeitzone,Name,Typ,Status,Währung,Brutto,Gebühr,Netto,Transaktionscode,"
    "Guthaben,Artikelbezeichnung,Auswirkung auf Guthaben\n"
    "03.01.2024,10:00:00,CET,Anna,Zahlung,Abgeschlossen,EUR,\"100,00\",\"-2,00\",\"98,00\",A1,"
    "\"98,00\",Buch,Haben\n"
    "03.01.2024,11:00:00,CET,Shop,Autorisierung,Ausstehend,EUR,\"-50,00\",\"0,00\",\"-50,00\","
    "A2,\"98,00\",,Memo\n"
    "04.01.2024,09:00:00,CET,Store US,Zahlung,Abgeschlossen,USD,\"-10,00\",\"0,00\",\"-10,00\","
    "A3,\"0,00\",Kabel,Soll\n"
    "\n"
    "05.01.2024,12:00:00,CET,Bernd,Zahlung,Abgeschlossen,EUR,\"-20,00\",\"0,00\",\"-20,00\",A4,"
    "\"78,00\",,Soll\n"
    "06.01.2024,12:00:00,CET,Carla,Zahlung,Abgeschlossen,EUR,\"-5,00\",\"0,00\",\"-5,00\",A5,"
    "\"78,00\",\"Ein sehr langer Verwendungszweck, der in der Liste gekürzt wird, weil er über "
    "sechzig Zeichen hat\",Soll\n"
    "07.01.2024,12:00:00,CET,Dora,,Abgeschlossen,EUR,\"-3,00\",\"0,00\",\"-3,00\",A6,\"75,00\","
    ",Soll\n";

// Writes the bytes as export.csv in the given directory and returns its path; a failed open or a
// short write stops the whole test run through qFatal, and every call in the same directory
// overwrites the same file.
QString writeFixture(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("fixture not written");
    return path;
}

// The texts of one column, line by line.
QStringList column(const QAbstractItemModel& model, int spalte, int role = Qt::DisplayRole)
{
    // Walks only the top-level rows of the model as it stands now, so on a filtered or searched
    // list it returns just the rows still shown.
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.data(model.index(r, spalte), role).toString());
    return texts;
}

} // namespace

// Drives the booking list through its model directly and through the main window, its file button,
// the account name field, the menu and the list window's table, filter box, search field and save
// button.
class TestBuchungsliste : public QObject
{
    Q_OBJECT

private slots:
    void passesQtsModelTester()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        const Zeilenspeicher store = readExport(writeFixture(dir, gemischt));
        Buchungsliste liste;
        // The tester is attached before the first zeige so it checks every reset and row change
        // that showing a plan and clearing it emit.
        QAbstractItemModelTester tester(&liste,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        liste.zeige(std::make_shared<const Buchungsplan>(QStringLiteral("Giro"), store));
        // The blank line in the fixture gives no row, and Anna's fee of -2,00 gets a row of its
        // own: 6 + 1 = 7.
        QCOMPARE(liste.rowCount(), 7); // six rows and a fee
        for (int r = 0; r < liste.rowCount(); ++r)
            for (int c = 0; c < liste.columnCount(); ++c)
                QVERIFY(liste.data(liste.index(r, c)).canConvert<QString>());
        // A null plan empties the model rather than keeping the old rows.
        liste.zeige(nullptr);
        QCOMPARE(liste.rowCount(), 0);
    }

    void loadingAFileShowsEveryRowWithItsMarks()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        // Bernd's booking went to "Giro" before.
        {
            Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad());
            QCOMPARE(protokoll.beginnen(QStringLiteral("Giro"), {{QStringLiteral("T:A4"), {}, {}}},
                                        false),
                     Anspruch::Notiert);
            protokoll.vermerken(QStringLiteral("Giro"), QStringLiteral("T:A4"),
                                Uebergabestand::Uebergeben);
        }
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.ed_Kontoname()->setText(QStringLiteral("Giro"));
        // No list window exists until a file has been loaded.
        QVERIFY(!window.buchungsfenster());
        const QSize inhalt = window.centralWidget()->size();
        dialogs.nextFiles = {writeFixture(dir, gemischt)};
        window.btn_datei_Action();

        Buchungsfenster* fenster = window.buchungsfenster();
        QVERIFY(fenster);
        QVERIFY(fenster->isVisible());
        QVERIFY(!fenster->isModal());
        // A window of its own: the main window keeps its size.
        QVERIFY(fenster->isWindow());
        // Compared with the size taken before loading, so loading must not add the list into the
        // main window's layout.
        QCOMPARE(window.centralWidget()->size(), inhalt);
        const Buchungsliste& liste = *fenster->liste();
        QCOMPARE(column(liste, Buchungsliste::Zeile),
                 (QStringList{"2", "", "3", "4", "6", "7", "8"}));
        // The fee row carries the date and time of the booking it belongs to.
        QCOMPARE(column(liste, Buchungsliste::Datum),
                 (QStringList{"03.01.2024 10:00:00", "03.01.2024 10:00:00", "03.01.2024 11:00:00",
                              "04.01.2024 09:00:00", "05.01.2024 12:00:00", "06.01.2024 12:00:00",
                              "07.01.2024 12:00:00"}));
        // Dora's empty Typ is shown as "Sonstiges".
        QCOMPARE(column(liste, Buchungsliste::Art),
                 (QStringList{"Zahlung", "Gebühr", "Autorisierung", "Zahlung", "Zahlung", "Zahlung",
                              "Sonstiges"}));
        QCOMPARE(column(liste, Buchungsliste::Name),
                 (QStringList{"Anna", "PayPal", "Shop", "Store US", "Bernd", "Carla", "Dora"}));
        // Euro amounts end in €, the foreign one keeps its currency code.
        QCOMPARE(column(liste, Buchungsliste::Betrag),
                 (QStringList{"100,00 €", "-2,00 €", "-50,00 €", "-10,00 USD", "-20,00 €",
                              "-5,00 €", "-3,00 €"}));
        // Bernd's Stand, index 4, is compared with uebergebenHeute applied to the cell's own text.
        QCOMPARE(column(liste, Buchungsliste::Stand),
                 (QStringList{"neu", "neu", "nicht gebucht (Memo)",
                              "nicht gebucht (fremde Währung)",
                              uebergebenHeute(column(liste, Buchungsliste::Stand).value(4)), "neu",
                              "neu"}));
        // The Prüfung follows the balance column: Bernd moves it from 98,00 to 78,00 for -20,00
        // and gets a tick, while Carla books -5,00 but the balance stays at 78,00, so the
        // difference 0,00 is reported.
        QCOMPARE(column(liste, Buchungsliste::Pruefung),
                 (QStringList{"✓", "", "✓", "nicht prüfbar", "✓",
                              "Bucht -5,00 €, das Guthaben ändert sich dort um 0,00 €", "✓"}));
        // A long purpose is shortened in the list and whole in its tooltip.
        const QString lang = QStringLiteral("Ein sehr langer Verwendungszweck, der in der Liste "
                                            "gekürzt wird, weil er über sechzig Zeichen hat");
        const QString kurz = column(liste, Buchungsliste::Verwendungszweck).at(5);
        // The shortened text is exactly zweckKurz characters long, its last one the ellipsis, and
        // the rest is a prefix of the whole purpose.
        QCOMPARE(kurz.size(), Buchungsliste::zweckKurz);
        QVERIFY(kurz.endsWith(QStringLiteral("…")));
        QVERIFY(lang.startsWith(kurz.chopped(1)));
        QCOMPARE(column(liste, Buchungsliste::Verwendungszweck, Qt::ToolTipRole).at(5), lang);
        QVERIFY(fenster->zusammenfassung()->text().endsWith(
            QStringLiteral("; schon übergeben an dieses Konto: 1")));
        // Five bookings are counted (Anna, her fee, Bernd, Carla, Dora); the memo and the foreign
        // row are not among them, the fee and Carla's unmoved balance are counted apart.
        QVERIFY(fenster->zusammenfassung()->text().startsWith(
            QStringLiteral("Buchungen: 5 (davon Gebühren: 1, ohne Bewegung des Guthabens: 1)")));
        // Loading this fixture must not open any message.
        QCOMPARE(dialogs.shownMessages, QStringList());
    }

    void followsTheAccountNameAndTheMenu()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        {
            // T:A1 is recorded for the account "Giro" only, with the state Ungewiss.
            Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad());
            QCOMPARE(protokoll.beginnen(QStringLiteral("Giro"), {{QStringLiteral("T:A1"), {}, {}}},
                                        false),
                     Anspruch::Notiert);
            protokoll.vermerken(QStringLiteral("Giro"), QStringLiteral("T:A1"),
                                Uebergabestand::Ungewiss);
        }
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.ed_Kontoname()->setText(QStringLiteral("Kasse"));
        dialogs.nextFiles = {writeFixture(dir, gemischt)};
        window.btn_datei_Action();
        Buchungsfenster* fenster = window.buchungsfenster();
        // With the account "Kasse" the record for "Giro" does not apply, so Anna's row is still
        // new.
        QCOMPARE(fenster->liste()->standText(0), QStringLiteral("neu"));

        window.ed_Kontoname()->setText(QStringLiteral("Giro"));
        // Retried, because the list takes up the new account name only after events have run.
        QTRY_COMPARE(fenster->liste()->standText(0), QStringLiteral("ungewiss"));

        // Closed, the list is back from the menu, and closing it changed nothing.
        fenster->close();
        QVERIFY(!fenster->isVisible());
        // The menu action is looked up by its object name; it shows the same window object again,
        // so the pointer taken before stays valid.
        Menü::shared()->findChild<QAction*>(QStringLiteral("FileBuchungen"))->trigger();
        QVERIFY(fenster->isVisible());
        QCOMPARE(fenster->liste()->standText(0), QStringLiteral("ungewiss"));
        // Reopening keeps the loaded rows and the Stand read before closing.
        QCOMPARE(fenster->liste()->rowCount(), 7);
    }

    // While a send runs the ticks stay: neither Space nor a click on a tick changes them.
    void ticksAreLockedDuringASend()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        dialogs.nextFiles = {writeFixture(dir, gemischt)};
        window.btn_datei_Action();
        Buchungsfenster* fenster = window.buchungsfenster();
        Buchungsliste& liste = *fenster->liste();
        const QList<bool> vorher{true, true, true, true, true};
        // haken holds one value per bookable row: Anna, her fee, Bernd, Carla and Dora, five in
        // all, each ticked after loading.
        QCOMPARE(liste.haken(), vorher);
        // The memo and the foreign row have no tick; a fee line has its booking's.
        QCOMPARE(liste.flags(liste.index(2, Buchungsliste::Zeile)) & Qt::ItemIsUserCheckable,
                 Qt::ItemFlags());
        // A row without a tick gives no check state at all, not Unchecked.
        QVERIFY(!liste.data(liste.index(3, Buchungsliste::Zeile), Qt::CheckStateRole).isValid());

        liste.setGesperrt(true);
        fenster->tabelle()->selectRow(0);
        // Row 0 is selected and Space is sent while the list is locked; the unchanged haken below
        // shows that the key did nothing.
        QTest::keyClick(fenster->tabelle(), Qt::Key_Space);
        // A direct setData on Bernd's row is refused as well and returns false.
        QVERIFY(!liste.setData(liste.index(4, Buchungsliste::Zeile), Qt::Unchecked,
                               Qt::CheckStateRole));
        // Locked, even a row that has a tick loses the checkable flag.
        QCOMPARE(liste.flags(liste.index(0, Buchungsliste::Zeile)) & Qt::ItemIsUserCheckable,
                 Qt::ItemFlags());
        QCOMPARE(liste.haken(), vorher);

        liste.setGesperrt(false);
        // Row 0 is still selected from before the lock, so this Space acts on Anna's booking.
        QTest::keyClick(fenster->tabelle(), Qt::Key_Space);
        // The booking and its fee go together.
        QCOMPARE(liste.haken(), (QList<bool>{false, false, true, true, true}));
        // The fee row, index 1, shows the booking's new state too.
        QCOMPARE(liste.data(liste.index(1, Buchungsliste::Zeile), Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
    }

    // ⌘C copies the selected rows as tab-separated text, the whole purpose included; "Liste
    // sichern…" writes the bookings as the preview writes them.
    void copiesAndSavesTheList()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.ed_Kontoname()->setText(QStringLiteral("Giro"));
        dialogs.nextFiles = {writeFixture(dir, gemischt)};
        window.btn_datei_Action();
        Buchungsfenster* fenster = window.buchungsfenster();
        QTableView* tabelle = fenster->tabelle();
        tabelle->selectRow(1);
        // Adds Carla's row, index 5, to the selection of the fee row without clearing it.
        tabelle->selectionModel()->select(fenster->liste()->index(5, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Cleared first, so the text compared below can only come from this key press.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(tabelle, Qt::Key_C, Qt::ControlModifier);
        // Each row ends in a newline, columns are joined by tabs; the fee row starts with its
        // empty Zeile and ends with an empty Prüfung, and Carla's purpose is copied whole, not
        // shortened.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("\t03.01.2024 10:00:00\tGebühr\tPayPal\t-2,00 €\tBuch\tneu\t\n"
                                "7\t06.01.2024 12:00:00\tZahlung\tCarla\t-5,00 €\tEin sehr "
                                "langer Verwendungszweck, der in der Liste gekürzt wird, weil er "
                                "über sechzig Zeichen hat\tneu\tBucht -5,00 €, das Guthaben "
                                "ändert sich dort um 0,00 €\n"));

        const QString ziel = dir.filePath(QStringLiteral("liste.csv"));
        dialogs.nextSaveFiles = {ziel};
        QTest::mouseClick(fenster->sichernKnopf(), Qt::LeftButton);
        // The suggested name is the loaded file's base name with "-Buchungen" added, in the same
        // directory.
        QCOMPARE(dialogs.saveSuggested, QStringList{dir.filePath("export-Buchungen.csv")});
        QFile datei(ziel);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        // Only the five bookings are written, the memo and the foreign row are left out; amounts
        // are whole cents without sign, 100,00 becomes 10000, and the sign decides the direction:
        // incoming money goes from "Unbekannt" to the typed account, outgoing money and the fee go
        // from it.
        QCOMPARE(QString::fromUtf8(datei.readAll()),
                 QStringLiteral(
                     "datum,datum2,betrag,von_konto,an_konto,art,name,verwendungszweck\n"
                     "\"03.01.2024\",\"03.01.2024\",\"10000\",\"Unbekannt\",\"Giro\",\"Zahlung\","
                     "\"Anna\",\"Buch\"\n"
                     "\"03.01.2024\",\"03.01.2024\",\"200\",\"Giro\",\"Unbekannt\",\"Gebühr\","
                     "\"PayPal\",\"Buch\"\n"
                     "\"05.01.2024\",\"05.01.2024\",\"2000\",\"Giro\",\"Unbekannt\",\"Zahlung\","
                     "\"Bernd\",\"\"\n"
                     "\"06.01.2024\",\"06.01.2024\",\"500\",\"Giro\",\"Unbekannt\",\"Zahlung\","
                     "\"Carla\",\"Ein sehr langer Verwendungszweck, der in der Liste gekürzt "
                     "wird, weil er über sechzig Zeichen hat\"\n"
                     "\"07.01.2024\",\"07.01.2024\",\"300\",\"Giro\",\"Unbekannt\","
                     "\"Sonstiges\",\"Dora\",\"\"\n"));
        QCOMPARE(dialogs.shownMessages, QStringList());
    }

    // The filters with their counts, and the search, which finds the whole purpose too.
    void findsRowsByFilterAndSearch()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.ed_Kontoname()->setText(QStringLiteral("Giro"));
        dialogs.nextFiles = {writeFixture(dir, gemischt)};
        window.btn_datei_Action();
        Buchungsfenster* fenster = window.buchungsfenster();
        const Buchungsliste& liste = *fenster->liste();
        QComboBox* filter = fenster->filterwahl();
        QStringList namen;
        for (int i = 0; i < filter->count(); ++i)
            namen.append(filter->itemText(i));
        // Each filter name carries its count: all seven rows, five new ones, Carla as the only
        // striking row, and the memo and the foreign row as not booked.
        QCOMPARE(namen, (QStringList{"Alle (7)", "Neu (5)", "Auffällig (1)", "Nicht gebucht (2)"}));

        const auto waehle = [&](int i) {
            filter->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, which is emitted only for a choice
            // made by the user, so the signal is sent by hand.
            emit filter->activated(i);
        };
        waehle(1);
        QCOMPARE(column(liste, Buchungsliste::Name),
                 (QStringList{"Anna", "PayPal", "Bernd", "Carla", "Dora"}));
        waehle(2);
        QCOMPARE(column(liste, Buchungsliste::Name), QStringList{"Carla"});
        waehle(3);
        QCOMPARE(column(liste, Buchungsliste::Name), (QStringList{"Shop", "Store US"}));
        QCOMPARE(column(liste, Buchungsliste::Stand),
                 (QStringList{"nicht gebucht (Memo)", "nicht gebucht (fremde Währung)"}));

        waehle(0);
        fenster->suchfeld()->setText(QStringLiteral("SECHZIG"));
        // The search ignores case and looks at the whole purpose, since "sechzig" lies beyond the
        // shortened text; retried because filtering happens after events run.
        QTRY_COMPARE(column(liste, Buchungsliste::Name), QStringList{"Carla"});
        // A tick set on a found row is the booking's.
        fenster->liste()->setzeHaken({0}, false);
        // Row 0 of the filtered list is Carla, so the fourth value of haken, hers, is cleared
        // while the others stay.
        QCOMPARE(liste.haken(), (QList<bool>{true, true, true, false, true}));
        fenster->suchfeld()->setText(QStringLiteral("PayPal"));
        // Searching for "PayPal" finds only the fee row, by its name.
        QTRY_COMPARE(column(liste, Buchungsliste::Betrag), QStringList{"-2,00 €"});
        fenster->suchfeld()->clear();
        // An empty search brings back all seven rows.
        QTRY_COMPARE(liste.rowCount(), 7);
    }

    void aFileTheSendWouldRefuseShowsWhy()
    {
        FreshDataFolder daten;
        QTemporaryDir dir;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.ed_Kontoname()->setText(QStringLiteral("Giro"));
        // 31.02.2024 is not a date that exists, so the file is refused as a whole.
        dialogs.nextFiles = {writeFixture(dir, "Datum,Name,Brutto\n31.02.2024,Anna,\"-5,00\"\n")};
        window.btn_datei_Action();
        Buchungsfenster* fenster = window.buchungsfenster();
        QCOMPARE(fenster->liste()->rowCount(), 0);
        // Instead of rows, the summary names the line of the file, 2, and the refused value.
        QCOMPARE(fenster->zusammenfassung()->text(),
                 QStringLiteral("Zeile 2: „31.02.2024“ ist kein gültiges Datum."));
    }
};

// Builds the application and runs each private slot above as one test function.
QTEST_MAIN(TestBuchungsliste)
#include "tst_buchungsliste.moc"

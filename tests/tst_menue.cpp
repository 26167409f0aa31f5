// The menu bar: its tree, its items and that it is made once.

#include "Fenster1.h"
#include "FreshDataFolder.h"
#include "Menue.h"
#include "RecordingDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Classifies a menu-bar action for comparison with the expected `kind` column of `tree_data`.
enum class Kind { Menu, Item, Separator, QuitItem, ApplicationMenuItem, AboutItem };

// The order of the checks decides the result: an action with a submenu is a Menu whatever its
// role, and a separator comes before any role. Only QuitRole, ApplicationSpecificRole and
// AboutRole get their own kind; an action with any other role falls through to Item.
Kind kindOf(QAction* action)
{
    if (action->menu())
        return Kind::Menu;
    if (action->isSeparator())
        return Kind::Separator;
    if (action->menuRole() == QAction::QuitRole)
        return Kind::QuitItem;
    if (action->menuRole() == QAction::ApplicationSpecificRole)
        return Kind::ApplicationMenuItem;
    if (action->menuRole() == QAction::AboutRole)
        return Kind::AboutItem;
    return Kind::Item;
}

// "1", "2.1": where an item stands, as position in the bar and in its menu.
QList<QPair<QString, QAction*>> tree(QMenuBar* bar)
{
    // Top-level actions come first, each followed by its own entries. For example, the third entry
    // of the second menu gets "2.3". Each top-level action is expected to carry a menu, because
    // `menu()` is read without a check.
    QList<QPair<QString, QAction*>> items;
    const QList<QAction*> menus = bar->actions();
    for (qsizetype m = 0; m < menus.size(); ++m) {
        items.append({QString::number(m + 1), menus.at(m)});
        const QList<QAction*> entries = menus.at(m)->menu()->actions();
        for (qsizetype e = 0; e < entries.size(); ++e)
            items.append({QStringLiteral("%1.%2").arg(m + 1).arg(e + 1), entries.at(e)});
    }
    return items;
}

// Searches every descendant of the shared bar by object name, so entries inside submenus are found
// too. It returns null when no action has that name, and callers use the result directly.
QAction* item(const char* name)
{
    return Menü::shared()->findChild<QAction*>(name);
}

// Which of "Undo", "Ausschneiden", "Kopieren", "Einfügen", "Löschen" are enabled, as a text
// like "U-C--".
QString enabledEditItems()
{
    QString shown;
    // Index 4 is the first letter after "Edit": Undo gives U, Cut gives C, Copy gives C, Paste
    // gives P and Clear gives C. With all five enabled the text is "UCCPC". The fixed order of
    // this list is the order the expected strings are written in.
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
        shown += item(name)->isEnabled() ? QChar(QLatin1Char(name[4])) : QChar(u'-');
    return shown;
}

// These are the states the field is put in before the edit items are read. Leer touches nothing.
// Getippt types through key events. AllesAusgewaehlt sets the text and selects it all.
// TeilAusgewaehlt types, then selects the first four characters. FokusAufKnopf selects everything,
// then moves the focus to a button.
enum class Stand
{
    Leer,
    Getippt,
    AllesAusgewaehlt,
    TeilAusgewaehlt,
    FokusAufKnopf,
};

} // namespace

// Both enums must be registered as metatypes for `QTest::addColumn` and `QFETCH` to carry them as
// row data.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Stand)

class TestMenue : public QObject
{
    Q_OBJECT

private slots:
    void tree_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");

        // A default key sequence is empty, and an item with no shortcut must compare equal to it.
        const QKeySequence none;
        // The row name is the position, so a failing case reports, for example, "3.4".
        auto row = [](const char* position, const char* name, Kind kind, const QString& text,
                      const QKeySequence& shortcut) {
            QTest::newRow(position) << QString(position) << QString(name) << kind << text
                                    << shortcut;
        };
        row("1", "UntitledMenu3", Kind::Menu, "", none);
        row("2", "UntitledMenu2", Kind::Menu, "Ablage", none);
        row("2.1", "FileQuit", Kind::QuitItem, "Beenden", QKeySequence(Qt::CTRL | Qt::Key_Q));
        row("2.2", "UntitledMenu7", Kind::Item, "", none);
        row("2.3", "FileBuchungen", Kind::Item, "Buchungen zeigen", none);
        row("3", "UntitledMenu0", Kind::Menu, "Bearbeiten", none);
        row("3.1", "EditUndo", Kind::Item, "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
        // The separator's text is expected as "-", not as an empty string.
        row("3.2", "UntitledMenu1", Kind::Separator, "-", none);
        row("3.3", "EditCut", Kind::Item, "Ausschneiden", QKeySequence(Qt::CTRL | Qt::Key_X));
        row("3.4", "EditCopy", Kind::Item, "Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C));
        row("3.5", "EditPaste", Kind::Item, "Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V));
        row("3.6", "EditClear", Kind::Item, "Löschen", none);
        row("3.7", "UntitledMenu6", Kind::Item, "", none);
        row("3.8", "UntitledMenu5", Kind::ApplicationMenuItem, "", none);
        row("4", "UntitledMenu4", Kind::Menu, "", none);
        row("5", "HelpMenu", Kind::Menu, "Hilfe", none);
        // A standard key that Qt maps to platform keys, so it is compared as a QKeySequence built
        // the same way.
        row("5.1", "HelpUmbuchar", Kind::Item, "Umbuchar-Hilfe",
            QKeySequence(QKeySequence::HelpContents));
        row("5.2", "HelpAbout", Kind::AboutItem, "Über Umbuchar", none);
    }

    void tree()
    {
        QFETCH(QString, position);
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);

        // The count of 18 is 5 menus plus 0 + 3 + 8 + 0 + 2 entries. This lets every row catch an
        // extra or missing item that no row names.
        const auto items = ::tree(Menü::shared());
        QCOMPARE(items.size(), 18);
        const auto at = std::find_if(items.begin(), items.end(),
                                     [&](const auto& item) { return item.first == position; });
        QVERIFY(at != items.end());
        QAction* item = at->second;
        QCOMPARE(item->objectName(), name);
        QCOMPARE(kindOf(item), kind);
        QCOMPARE(item->text(), text);
        QCOMPARE(item->shortcut(), shortcut);
        QVERIFY(item->isVisible());
        // A menu's submenu must carry the same object name as its action, and any other kind must
        // have no submenu at all.
        if (kind == Kind::Menu)
            QCOMPARE(item->menu()->objectName(), name);
        else
            QVERIFY(!item->menu());
        // kindOf returns Item for any role it does not single out, so this check makes sure a
        // plain item really has NoRole.
        if (kind == Kind::Item)
            QCOMPARE(item->menuRole(), QAction::NoRole);
    }

    // Every call must return the same bar, holding exactly five top-level menus and having no
    // parent widget.
    void builtOnceAndSharedByEveryRequest()
    {
        Menü* first = Menü::shared();
        QCOMPARE(Menü::shared(), first);
        QCOMPARE(first->actions().size(), 5);
        QCOMPARE(first->parentWidget(), nullptr);
    }

    // The items act on the focused text field and are enabled only where they can do
    // something there: the letters of those enabled, "-" for each disabled one.
    void editItemsFollowTheFocusedField_data()
    {
        QTest::addColumn<Stand>("stand");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("enabled");

        // With an empty field and an empty clipboard nothing can act, so the result is "-----".
        // Text on the clipboard turns on only Paste, giving "---P-".
        QTest::newRow("empty field, empty clipboard") << Stand::Leer << "" << "-----";
        QTest::newRow("empty field, text to paste") << Stand::Leer << "Giro" << "---P-";
        QTest::newRow("typed, nothing selected") << Stand::Getippt << "" << "U----";
        QTest::newRow("typed, text to paste") << Stand::Getippt << "Giro" << "U--P-";
        // `setText` clears QLineEdit's undo history, so a selected name that was never typed
        // leaves Undo off. With an empty clipboard, Paste is off too: "-CC-C".
        QTest::newRow("a name selected") << Stand::AllesAusgewaehlt << "" << "-CC-C";
        QTest::newRow("part of a typed name selected")
            << Stand::TeilAusgewaehlt << "Giro" << "UCCPC";
        // The field still holds a selection and the clipboard holds text, yet nothing is enabled
        // once the field loses focus.
        QTest::newRow("focus on a button") << Stand::FokusAufKnopf << "Giro" << "-----";
    }

    void editItemsFollowTheFocusedField()
    {
        QFETCH(Stand, stand);
        QFETCH(QString, clipboard);
        QFETCH(QString, enabled);

        FreshDataFolder daten;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.ed_Kontoname();
        QCOMPARE(QApplication::focusWidget(), field);
        // The clipboard is set before the field is touched, so the items' states depend on the
        // field and the clipboard together.
        QGuiApplication::clipboard()->setText(clipboard);

        // Typing goes through key events and so builds undo history. The partial case also types
        // before selecting characters 0 to 4, which is "Giro".
        if (stand == Stand::Getippt || stand == Stand::TeilAusgewaehlt)
            QTest::keyClicks(field, "Girokonto");
        if (stand == Stand::AllesAusgewaehlt || stand == Stand::FokusAufKnopf) {
            field->setText("Girokonto");
            field->selectAll();
        }
        if (stand == Stand::TeilAusgewaehlt)
            field->setSelection(0, 4);
        if (stand == Stand::FokusAufKnopf)
            window.btn_datei()->setFocus();
        // The states are read with no event processing in between, so they must already be current
        // after the field changes.
        QCOMPARE(enabledEditItems(), enabled);
    }

    // Worked trace: "Girokonto" with "Giro" selected. Copy leaves the text and puts "Giro" on the
    // clipboard. Cut gives "konto". Paste at the end gives "kontoGiro". Undo takes back only the
    // paste. Clear on the selection empties the field but leaves the clipboard alone. Only Undo
    // and Paste stay enabled, giving "U--P-".
    void editItemsActOnTheField()
    {
        FreshDataFolder daten;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.ed_Kontoname();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();

        QTest::keyClicks(field, "Girokonto");
        field->setSelection(0, 4);
        item("EditCopy")->trigger();
        QCOMPARE(clipboard->text(), "Giro");
        QCOMPARE(field->text(), "Girokonto");
        item("EditCut")->trigger();
        QCOMPARE(field->text(), "konto");
        QCOMPARE(clipboard->text(), "Giro");
        // Moves the cursor to the end without selecting, so the paste appends instead of
        // replacing.
        field->end(false);
        item("EditPaste")->trigger();
        QCOMPARE(field->text(), "kontoGiro");
        item("EditUndo")->trigger();
        QCOMPARE(field->text(), "konto");
        field->selectAll();
        item("EditClear")->trigger();
        QCOMPARE(field->text(), "");
        QCOMPARE(clipboard->text(), "Giro");
        QCOMPARE(enabledEditItems(), "U--P-");
    }

    // Each key does its work once: the field takes it before the menu item, enabled or not.
    void shortcutsKeepWorkingInTheField()
    {
        FreshDataFolder daten;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.ed_Kontoname();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();

        // Keys go straight to the field. If the field and the menu item both acted on Ctrl+V, the
        // text would be "GiroGiroGiro" instead of "GiroGiro".
        QTest::keyClicks(field, "Giro");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), "Giro");
        QTest::keyClick(field, Qt::Key_End);
        // This asserts that Paste is enabled, so its shortcut is live while the field handles the
        // same key.
        QVERIFY(item("EditPaste")->isEnabled());
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), "GiroGiro");
        // One Ctrl+Z must undo exactly the one paste.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), "Giro");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(field->text(), "");
        QCOMPARE(clipboard->text(), "Giro");
    }

    // Both open their windows through the main window's dialogs; a second window stays out.
    void helpItemsShowTheGuideAndAbout()
    {
        FreshDataFolder daten;
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        RecordingDialogs dialogsOfAnother;
        Fenster1 another(dialogsOfAnother);

        item("HelpUmbuchar")->trigger();
        QCOMPARE(dialogs.helpShown.size(), 1);
        // This unpacks the first recorded help as its title and its text.
        const auto [title, guide] = dialogs.helpShown.first();
        QCOMPARE(title, "Umbuchar-Hilfe");
        // QVERIFY2 names the missing phrase when it fails. The last phrase is the database path
        // under this case's data folder, written with native separators.
        for (const QString& told :
             {QString("Aktivitäten → Berichte → Aktivitätsdownload"), QString("„CSV“"),
              QString("„Guthaben-relevant“"), QString("„Alle Transaktionen“"),
              QString("Trotzdem senden?"), QString("Nur die neuen senden"),
              QDir::toNativeSeparators(daten.filePath("Umbuchar/uebergaben.sqlite"))})
            QVERIFY2(guide.contains(told), qPrintable(told));

        item("HelpAbout")->trigger();
        QCOMPARE(dialogs.aboutShown.size(), 1);
        QCOMPARE(dialogs.aboutShown.first().first, "Über Umbuchar");
        // The about text must start with the name, the version and a line break.
        QVERIFY(dialogs.aboutShown.first().second.startsWith("Umbuchar 1.0.0\n"));

        QVERIFY(dialogsOfAnother.helpShown.isEmpty());
        QVERIFY(dialogsOfAnother.aboutShown.isEmpty());
        QVERIFY(dialogs.shownMessages.isEmpty());
    }

    void quitItemEndsTheApplication()
    {
        auto* quit = Menü::shared()->findChild<QAction*>("FileQuit");
        QVERIFY(quit);
        QVERIFY(quit->isEnabled());
        // Ends the event loop with 1 unless the quit item ends it first.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        bool quitting = false;
        // Using the watchdog as the context object drops this connection when the timer is
        // destroyed. `quitting` proves that the application really began to quit.
        connect(qApp, &QCoreApplication::aboutToQuit, &watchdog, [&] { quitting = true; });
        watchdog.start(5000);
        // A zero-delay single shot fires once `exec()` is running its loop. Exit code 0 then means
        // the quit item ended the loop, and 1 means the watchdog fired after 5000 ms.
        QTimer::singleShot(0, quit, &QAction::trigger);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(quitting);
    }
};

QTEST_MAIN(TestMenue)
#include "tst_menue.moc"

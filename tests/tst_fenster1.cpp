// The main window as it is laid out: window, controls, fonts, tab order and the menu bar.

#include "Fenster1.h"
#include "FreshDataFolder.h"
#include "Menue.h"
#include "RecordingDialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <optional>

#include <limits>

namespace {

// The layout is given in points; Qt places widgets in pixels of the screen's logical dpi.
int px(int points)
{
    // Converts points to pixels as points × logical dpi ÷ 72, rounded to the nearest pixel; at 96
    // dpi, 393 points give 524 pixels and 20 points give 26.67, so 27.
    return qRound(points * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0);
}

// Each of the four values is rounded on its own, so the right edge is not derived from left plus
// width; at 96 dpi, px(303, 260, 69, 20) gives (404, 347, 92, 27).
QRect px(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

// Expected text of StaticText5, the one label that must wrap its words; it is compared verbatim,
// including the escaped quotes.
const QString hilfetext =
    "Die Daten müssen aus PayPal im csv-Format exportiert werden und diese Datei dann mit "
    "\"Datei auswählen\" ausgewählt werden. Danach den Kontonamen so eingeben, wie er in der "
    "Kontenmappe in Saldora angelegt wurde und auf \"An Saldora senden\" klicken.";

// Object names in the order the accessors list the controls and in which the focus chain must
// visit them from btn_quit; the labels are in this list although the Tab key passes over them.
const QStringList tabOrder = {"btn_quit",    "btn_save",     "btn_datei",
                              "StaticText1", "ed_Kontoname", "StaticText2",
                              "StaticText3", "StaticText4",  "StaticText5"};

} // namespace

class TestFenster1 : public QObject
{
    Q_OBJECT

private slots:
    // A record of what was handed over of each test's own, empty at its start.
    void init()
    {
        // The previous test's data folder is destroyed before the next one is built, so every test
        // function starts with its own fresh folder.
        m_daten.reset();
        m_daten.emplace();
    }

    void windowIsFixedSizeWithoutZoom()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        // The size and flag checks below read the window only after the platform has exposed it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), "Umbuchar 1.0.0");
        // 393 × 300 points of client area, 524 × 400 pixels at 96 dpi; the menu bar lies outside
        // the central widget and is not part of this size.
        QCOMPARE(window.centralWidget()->size(), QSize(px(393), px(300)));
        // Equal minimum and maximum sizes, together with SetFixedSize, are what keep the user from
        // resizing the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.layout()->sizeConstraint(), QLayout::SetFixedSize);
        // The window must offer close and minimise but neither maximise nor full screen, matching
        // a fixed-size window.
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
        QVERIFY(!window.isFullScreen());
        QVERIFY(!window.isMaximized());
    }

    // One row per control: object name, exact class name, geometry in points relative to the
    // central widget, and its initial text.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        QTest::newRow("btn_quit") << "btn_quit"
                                  << "QPushButton" << px(303, 260, 69, 20) << "Ende";
        QTest::newRow("btn_save") << "btn_save"
                                  << "QPushButton" << px(19, 260, 127, 20) << "An Saldora senden";
        QTest::newRow("btn_datei") << "btn_datei"
                                   << "QPushButton" << px(19, 207, 127, 20) << "Datei auswählen";
        QTest::newRow("StaticText1")
            << "StaticText1"
            << "QLabel" << px(20, 14, 353, 20) << "Import von Buchungen nach Saldora";
        QTest::newRow("ed_Kontoname") << "ed_Kontoname"
                                      << "QLineEdit" << px(159, 106, 214, 22) << "";
        QTest::newRow("StaticText2") << "StaticText2"
                                     << "QLabel" << px(20, 106, 112, 20) << "Name des Kontos:";
        // StaticText3 starts empty.
        QTest::newRow("StaticText3") << "StaticText3"
                                     << "QLabel" << px(159, 165, 212, 20) << "";
        QTest::newRow("StaticText4")
            << "StaticText4"
            << "QLabel" << px(20, 133, 167, 20) << "(in Saldora-Kontenmappe)";
        QTest::newRow("StaticText5") << "StaticText5"
                                     << "QLabel" << px(19, 36, 352, 53) << hilfetext;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);

        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        // Each control is found by object name; the window is shown so that isVisible can become
        // true.
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->metaObject()->className(), kind);
        QCOMPARE(control->parentWidget(), window.centralWidget());
        // Geometry is compared to the pixel, so it only matches when the window converts points
        // with the same rounding as px.
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        // Buttons must be neither default nor auto-default, so that Return and Enter do not press
        // them behind the user's back, as keysSendOnlyWhenTheUserTabbedToTheButton checks.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            // Only StaticText5 wraps; every other label must keep word wrap off.
            QCOMPARE(label->wordWrap(), name == "StaticText5");
            // Label text must not be selectable by mouse or keyboard.
            QVERIFY(!label->textInteractionFlags().testAnyFlags(Qt::TextSelectableByMouse |
                                                                Qt::TextSelectableByKeyboard));
            QVERIFY(label->alignment().testFlag(Qt::AlignLeft));
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(field->text(), text);
            QVERIFY(field->hasFrame());
            QVERIFY(!field->isReadOnly());
            QCOMPARE(field->echoMode(), QLineEdit::Normal);
            // The field's length limit is expected to be the largest int.
            QCOMPARE(field->maxLength(), std::numeric_limits<int>::max());
            QCOMPARE(field->inputMask(), QString());
            QCOMPARE(field->placeholderText(), QString());
        }
    }

    // The window is not shown here; the accessors must return non-null controls whose object names
    // follow tabOrder position by position.
    void accessorsFindTheControlsByName()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        const QList<QWidget*> viaAccessors = {
            window.btn_quit(),    window.btn_save(),     window.btn_datei(),
            window.StaticText1(), window.ed_Kontoname(), window.StaticText2(),
            window.StaticText3(), window.StaticText4(),  window.StaticText5()};
        // Both lists hold nine entries in the same order, so index i of one names the control at
        // index i of the other.
        for (qsizetype i = 0; i < tabOrder.size(); ++i) {
            QVERIFY(viaAccessors.at(i));
            QCOMPARE(viaAccessors.at(i)->objectName(), tabOrder.at(i));
        }
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pointSize"); // 0: no font of its own, the platform's default

        // Controls whose names start with "btn_" expect 12 points, and all others expect 0, that
        // is, no font of their own.
        for (const QString& name : tabOrder)
            QTest::newRow(qPrintable(name)) << name << (name.startsWith("btn_") ? 12 : 0);
    }

    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(int, pointSize);

        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        const QFont font = control->font();
        if (pointSize == 0) {
            // Without WA_SetFont the control inherits its font, which must then equal the
            // application font for its class.
            QVERIFY(!control->testAttribute(Qt::WA_SetFont));
            QCOMPARE(font, QApplication::font(control));
        } else {
            // Buttons use the system's general font family at 12 points.
            QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
            QCOMPARE(font.pointSize(), pointSize);
        }
        QVERIFY(!font.bold());
        QVERIFY(!font.italic());
        QVERIFY(!font.underline());
    }

    void tabOrderFollowsTheControls()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        // The chain is walked for exactly nine steps from btn_quit through nextInFocusChain, which
        // includes the labels as well.
        QWidget* widget = window.btn_quit();
        QStringList chain;
        for (int i = 0; i < tabOrder.size(); ++i, widget = widget->nextInFocusChain())
            chain.append(widget->objectName());
        QCOMPARE(chain, tabOrder);
    }

    void tabKeyVisitsTheButtonsAndTheField()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.btn_quit()->setFocus();

        QStringList visited;
        // Four Tabs starting from btn_quit visit btn_save, btn_datei and ed_Kontoname, skipping
        // the labels, and the fourth wraps back to btn_quit.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"btn_save", "btn_datei", "ed_Kontoname", "btn_quit"}));
    }

    // With the focus on "Ende", one press of the space bar used to end the program.
    void typingStartsInTheAccountName()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Focus must start in the account name, not on the first control of the chain, so typed
        // text lands there and the space opens no message.
        QCOMPARE(QApplication::focusWidget(), window.ed_Kontoname());
        QTest::keyClicks(QApplication::focusWidget(), "Giro ");
        QCOMPARE(window.ed_Kontoname()->text(), "Giro ");
        QVERIFY(window.isVisible());
        QVERIFY(dialogs.shownMessages.isEmpty());
    }

    // A click on "An Saldora senden" used to leave the focus on the button, and the space bar
    // then started a whole send again without a question. Keys reach a button only when the
    // user has moved the focus there with Tab.
    void keysSendOnlyWhenTheUserTabbedToTheButton()
    {
        RecordingDialogs dialogs;
        // Counts the Buchungssatz values handed to the callback; with the fixture file, one send
        // hands over four.
        int handedOver = 0;
        Fenster1 window(dialogs, [&](const Buchungssatz&) { ++handedOver; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Queued as the answer the recording file dialog gives when btn_datei is clicked.
        dialogs.nextFiles = {QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")};
        QTest::mouseClick(window.btn_datei(), Qt::LeftButton);
        window.ed_Kontoname()->setText("Girokonto");
        // The first send asks once, so there is one confirmation.
        QTest::mouseClick(window.btn_save(), Qt::LeftButton);
        QCOMPARE(handedOver, 4);
        QCOMPARE(dialogs.confirmations.size(), 1);

        // The keys go where the keyboard's go: to the focus of the active window.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        // None of the three keys sends anything: the space lands in the account name, as the text
        // check below shows, and Return and Enter leave the count at four.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            press(key);
        QCOMPARE(handedOver, 4);
        QCOMPARE(dialogs.confirmations.size(), 1);

        // From the account name, Tab goes to "Ende" and then to "An Saldora senden".
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.btn_save());
        // The space typed into the account name above names the same account: the send asks
        // first, and "Alle 4 senden" sends again.
        QCOMPARE(window.ed_Kontoname()->text(), "Girokonto ");
        // The dialog is primed to answer the send-again question with Alle, so the space on the
        // button sends all four records again.
        dialogs.answerToSendAgain = NochEinmal::Alle;
        press(Qt::Key_Space);
        // Exactly one send-again offer is recorded, with the values 0 and 4, and the count goes
        // from 4 to 8.
        QCOMPARE(dialogs.offeredAgain, (QList<QPair<qsizetype, qsizetype>>{{0, 4}}));
        QCOMPARE(handedOver, 8);
        QCOMPARE(dialogs.confirmations.size(), 2);
    }

    void buttonsRunTheirHandlers()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        // Without an account name, the send stops at this one message.
        QTest::mouseClick(window.btn_save(), Qt::LeftButton);
        QCOMPARE(dialogs.shownMessages, QStringList{"Zuerst Kontonamen eingeben!"});
        QTest::mouseClick(window.btn_datei(), Qt::LeftButton);
        // btn_datei opens exactly one file dialog, recorded with its filter.
        QCOMPARE(dialogs.fileFilters.size(), 1);
    }

    void usesTheOneSharedMenuBar()
    {
        // The bar is taken from Menü::shared before any window exists, so the comparisons below
        // are made against that one object.
        Menü* menu = Menü::shared();
        {
            // The inner scope destroys this window before the bar is checked again.
            RecordingDialogs dialogs;
            Fenster1 window(dialogs);
            window.show();
#ifdef Q_OS_MACOS
            // The parentless bar is the menu bar of every window there.
            QCOMPARE(menu->parentWidget(), nullptr);
#else
            // Elsewhere the shared bar becomes the window's menu widget.
            QCOMPARE(window.menuWidget(), menu);
            QVERIFY(menu->isVisible());
#endif
        }
        // Closing the window must not take the bar with it, and the next window gets the
        // very same bar, not a second one.
        QCOMPARE(Menü::shared(), menu);
        // After the window is gone, the bar is left without a parent.
        QCOMPARE(menu->parentWidget(), nullptr);
        RecordingDialogs dialogs;
        Fenster1 next(dialogs);
        next.show();
#ifndef Q_OS_MACOS
        QCOMPARE(next.menuWidget(), menu);
        QVERIFY(menu->isVisible());
#endif
        // The bar holds five actions and five submenus; these counts are checked after the bar has
        // been used by two windows.
        QCOMPARE(menu->actions().size(), 5);
        QCOMPARE(menu->findChildren<QMenu*>().size(), 5);
    }

private:
    // Kept in an optional so that init can replace it before each test.
    std::optional<FreshDataFolder> m_daten;
};

// QTEST_MAIN creates the application, runs the private slots as tests and calls init before each
// one.
QTEST_MAIN(TestFenster1)
#include "tst_fenster1.moc"

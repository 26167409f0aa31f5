// The confirmation window: its layout, its default button, and how it closes.

#include "QtDialogs.h"
#include "wBestaetigung.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Converts typographic points to pixels on the primary screen: points × vertical logical DPI ÷ 72,
// rounded. At 96 dpi, 302 points gives 402.67, rounded to 403.
int px(int points)
{
    return qRound(points * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0);
}

QRect px(int left, int top, int width, int height)
{
    // Each value is rounded on its own. At 96 dpi, (60, 19, 182, 30) gives (80, 25, 243, 40).
    return {px(left), px(top), px(width), px(height)};
}

// Shows the window modally, as a send does, and runs `whileShown` on it from the modal
// loop. Gives false when the window had to be closed from outside after five seconds.
bool showModallyAnd(wBestaetigung* window, std::function<void(QWidget*)> whileShown)
{
    bool endedByItself = true;
    // A zero timeout fires only once an event loop runs, here the modal one started by
    // showModally, so the active modal widget is the shown window. With window as context, the
    // call is dropped if the window is gone first.
    QTimer::singleShot(0, window, [&] { whileShown(QApplication::activeModalWidget()); });
    // The timer is local, so its timeout cannot fire after this function has returned.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, window, [&] {
        endedByItself = false;
        window->close();
    });
    watchdog.start(5000);
    // Blocks until the window closes, whether by whileShown or by the watchdog.
    QtDialogs().showModally(*window);
    return endedByItself;
}

} // namespace

class TestWBestaetigung : public QObject
{
    Q_OBJECT

private slots:
    void windowProperties()
    {
        // The QPointer turns null once the window is deleted, which later tests rely on.
        QPointer<wBestaetigung> window = wBestaetigung::shared();
        QCOMPARE(window->windowTitle(), "Bestätigung");
        QCOMPARE(window->size(), QSize(px(302), px(133)));
        QCOMPARE(window->minimumSize(), QSize(px(64), px(64)));
        QCOMPARE(window->maximumSize(), QSize(px(32000), px(32000)));
        const Qt::WindowFlags flags = window->windowFlags();
        // The mask separates the window type from the hint flags: the type must be a plain window,
        // not a dialog or tool window.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
        window->close();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fontFamily"); // empty: no font of its own
        QTest::addColumn<int>("pointSize");

        QTest::newRow("StaticText1")
            << "StaticText1" << px(60, 19, 182, 30) << "Script ausgeführt" << "" << 0;
        QTest::newRow("pbOK") << "pbOK" << px(116, 72, 69, 20) << "OK" << "Geneva" << 10;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, fontFamily);
        QFETCH(int, pointSize);

        wBestaetigung* window = wBestaetigung::shared();
        // A child reports isVisible only while its window is shown.
        window->show();
        auto* control = window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        QCOMPARE(control->property("text").toString(), text);
        if (fontFamily.isEmpty()) {
            // WA_SetFont is set only when a widget gets a font of its own, so the label must
            // inherit its font.
            QVERIFY(!control->testAttribute(Qt::WA_SetFont));
        } else {
            QCOMPARE(control->font().family(), fontFamily);
            QCOMPARE(control->font().pointSize(), pointSize);
        }
        QVERIFY(!control->font().bold());
        QVERIFY(!control->font().italic());
        QVERIFY(!control->font().underline());
        window->close();
    }

    void okIsTheDefaultButtonAndTheLabelOneLine()
    {
        wBestaetigung* window = wBestaetigung::shared();
        QCOMPARE(window->pbOK()->objectName(), "pbOK");
        QCOMPARE(window->StaticText1()->objectName(), "StaticText1");
        // Being the default button lets Return press OK, which returnClosesTheModalWindow depends
        // on.
        QVERIFY(window->pbOK()->isDefault());
        QVERIFY(!window->StaticText1()->wordWrap());
        QVERIFY(!window->StaticText1()->textInteractionFlags().testAnyFlags(
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
        // Tab order: the label first, then the button.
        QCOMPARE(window->StaticText1()->nextInFocusChain(), window->pbOK());
        window->close();
    }

    void resizingLeavesTheControlsWhereTheyAre()
    {
        wBestaetigung* window = wBestaetigung::shared();
        window->show();
        // One size above and one below the default size. Both must leave the controls in place, so
        // nothing lays them out again on resize.
        for (const QSize size : {QSize(px(600), px(400)), QSize(px(80), px(70))}) {
            window->resize(size);
            QCOMPARE(window->StaticText1()->geometry(), px(60, 19, 182, 30));
            QCOMPARE(window->pbOK()->geometry(), px(116, 72, 69, 20));
        }
        window->close();
    }

    void returnClosesTheModalWindow()
    {
        QPointer<wBestaetigung> window = wBestaetigung::shared();
        QWidget* shownModally = nullptr;
        QVERIFY(showModallyAnd(window, [&](QWidget* modal) {
            shownModally = modal;
            QTest::keyClick(modal, Qt::Key_Return);
        }));
        QVERIFY(shownModally);
        // Closing deletes the window, which the QPointer shows as null.
        QVERIFY(!window); // closed and gone
    }

    // OK is no cancel button, so the window has none: Escape leaves it open.
    void escapeLeavesItOpen()
    {
        QPointer<wBestaetigung> window = wBestaetigung::shared();
        bool openAfterEscape = false;
        QVERIFY(showModallyAnd(window, [&](QWidget* modal) {
            QTest::keyClick(modal, Qt::Key_Escape);
            // Checked between the two keys. Return then ends the modal loop, so the watchdog never
            // has to close it.
            openAfterEscape = window && window->isVisible();
            QTest::keyClick(modal, Qt::Key_Return);
        }));
        QVERIFY(openAfterEscape);
        QVERIFY(!window);
    }

    void closeButtonEndsTheModalShowingLikeOk()
    {
        QPointer<wBestaetigung> window = wBestaetigung::shared();
        QVERIFY(showModallyAnd(window, [](QWidget* modal) { modal->close(); }));
        QVERIFY(!window);
    }

    void okClickClosesIt()
    {
        QPointer<wBestaetigung> window = wBestaetigung::shared();
        QVERIFY(showModallyAnd(window, [&](QWidget*) {
            QTest::mouseClick(window->pbOK(), Qt::LeftButton);
        }));
        QVERIFY(!window);
    }

    void sharedInstanceIsTheOpenWindowOrANewOne()
    {
        QPointer<wBestaetigung> first = wBestaetigung::shared();
        first->show();
        QCOMPARE(wBestaetigung::shared(), first.data());
        first->close();
        // The deletion after closing is deferred. Sending the posted DeferredDelete events carries
        // it out here, where no event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        wBestaetigung* second = wBestaetigung::shared();
        QVERIFY(second);
        // The new instance starts with the default label text again.
        QCOMPARE(second->StaticText1()->text(), "Script ausgeführt");
        second->close();
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestWBestaetigung)
#include "tst_wbestaetigung.moc"

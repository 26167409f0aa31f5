// umbuchar-startprobe ende|tastatur|menue
// Starts Umbuchar exactly as main() does, then, once the main window is open, ends it the
// way the argument says: the button "Ende", Ctrl+Q (Command-Q on macOS) on the main window,
// or the quit item of the menu. The exit code is the application's own; 3 means that
// nothing ended it within ten seconds, 4 that no main window opened.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "Menue.h"
#include "Startup.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

Fenster1* openMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Fenster1*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void end(const QString& how)
{
    Fenster1* window = openMainWindow();
    if (!window) {
        QCoreApplication::exit(4);
        return;
    }
    if (how == "ende") {
        QTest::mouseClick(window->btn_quit(), Qt::LeftButton);
    } else if (how == "tastatur") {
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            return;
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else if (how == "menue") {
        Menü::shared()->findChild<QAction*>("FileQuit")->trigger();
    }
}

} // namespace

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    starte(app);

    const QString how = app.arguments().value(1);
    // Queued after start-up's own step, so the main window is open by then.
    QTimer::singleShot(0, &app, [how] { end(how); });
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

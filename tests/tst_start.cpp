// Start-up as main() runs it: the file types, the application object, the menu bar before
// the main window, exactly one main window, and the ways to end the application.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "Menue.h"
#include "Startup.h"

#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>

namespace {

// The windows among the top-level widgets; menus count as top-level widgets in Qt too.
QList<QWidget*> windows()
{
    QList<QWidget*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() != Qt::Popup)
            result.append(widget);
    }
    return result;
}

Fenster1* visibleMainWindow()
{
    for (QWidget* widget : windows()) {
        if (auto* window = qobject_cast<Fenster1*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

class TestStart : public QObject
{
    Q_OBJECT

public:
    // What was there after start-up's steps and before the event loop first ran.
    QList<QWidget*> topLevelBeforeLoop;

private slots:
    void menuBarIsInPlaceBeforeTheMainWindow()
    {
        QCOMPARE(topLevelBeforeLoop.size(), 1);
        QCOMPARE(topLevelBeforeLoop.first(), Menü::shared());
        QVERIFY(!topLevelBeforeLoop.first()->isVisible());
    }

    void exactlyOneMainWindowOpensWithTheSameMenuBar()
    {
        QTRY_VERIFY(visibleMainWindow());
        QList<QWidget*> shown;
        for (QWidget* widget : windows()) {
            if (widget->isVisible())
                shown.append(widget);
        }
        QCOMPARE(shown.size(), 1);
        auto* window = qobject_cast<Fenster1*>(shown.first());
        QVERIFY(window);
        QCOMPARE(Fenster1::shared(), window);
#ifndef Q_OS_MACOS
        QCOMPARE(window->menuWidget(), topLevelBeforeLoop.first());
#endif
        QCOMPARE(Menü::shared(), topLevelBeforeLoop.first());
        QCOMPARE(Menü::shared()->findChildren<QMenu*>().size(), 4);
    }

    void applicationObjectHasVersion100()
    {
        QVERIFY(App::shared());
        QCOMPARE(App::shared(), QCoreApplication::instance());
        QCOMPARE(QCoreApplication::applicationVersion(), "1.0.0");
    }

    void specialAnyIsTheOnlyFileType()
    {
        QCOMPARE(FileTypes::alle().size(), 1);
        const FileType& type = FileTypes::SpecialAny();
        QCOMPARE(FileTypes::alle().first().name, type.name);
        QCOMPARE(type.name, "special/any");
        QCOMPARE(type.extensions, QStringList());
        QCOMPARE(type.macType, "????");
        QCOMPARE(type.macCreator, "????");
        QCOMPARE(type.mimeType, QString());
        QVERIFY(type.imported);
        QCOMPARE(type.conformsTo, QStringList());
        QVERIFY(!type.uniformTypeIdentifier);
        QCOMPARE(registeredFileType("special/any")->nameFilter(), "special/any (*)");
    }

    void endsWithExitCodeZero_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button Ende") << "ende";
        QTest::newRow("Ctrl+Q on the main window") << "tastatur";
        QTest::newRow("quit item of the menu") << "menue";
    }

    void endsWithExitCodeZero()
    {
        QFETCH(QString, how);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(STARTPROBE_PATH, {how});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    starte(app);
    TestStart test;
    test.topLevelBeforeLoop = windows();
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start.moc"

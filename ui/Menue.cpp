#include "Menue.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace {

QPointer<Menü> sharedMenu;

void deleteSharedMenu()
{
    delete sharedMenu.data();
}

} // namespace

Menü* Menü::shared()
{
    if (!sharedMenu) {
        sharedMenu = new Menü;
        // A widget must not outlive the application object; the bar goes just before it.
        qAddPostRoutine(deleteSharedMenu);
    }
    return sharedMenu;
}

Menü::Menü() : QMenuBar(nullptr)
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

void Menü::installOn(QMainWindow& window)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(window);
#else
    window.setMenuBar(this);
#endif
}

void Menü::releaseFrom(QMainWindow& window)
{
    if (parentWidget() == &window)
        setParent(nullptr);
}

void Menü::Untitled0()
{
    addTopMenu(QStringLiteral("UntitledMenu3"), QString());
}

void Menü::Untitled1()
{
    const QString ablage = QStringLiteral("UntitledMenu2");
    addTopMenu(ablage, QStringLiteral("Ablage"));
    QAction* quit = addItem(ablage, QStringLiteral("FileQuit"), QStringLiteral("Beenden"),
                            QKeySequence(Qt::CTRL | Qt::Key_Q), QAction::QuitRole);
    // Qt's quit command; on macOS the item moves into the application menu.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    addItem(ablage, QStringLiteral("UntitledMenu7"), QString(), QKeySequence());
}

void Menü::Untitled2()
{
    const QString bearbeiten = QStringLiteral("UntitledMenu0");
    addTopMenu(bearbeiten, QStringLiteral("Bearbeiten"));
    addItem(bearbeiten, QStringLiteral("EditUndo"), QStringLiteral("Undo"),
            QKeySequence(Qt::CTRL | Qt::Key_Z));
    addSeparator(bearbeiten, QStringLiteral("UntitledMenu1"));
    addItem(bearbeiten, QStringLiteral("EditCut"), QStringLiteral("Ausschneiden"),
            QKeySequence(Qt::CTRL | Qt::Key_X));
    addItem(bearbeiten, QStringLiteral("EditCopy"), QStringLiteral("Kopieren"),
            QKeySequence(Qt::CTRL | Qt::Key_C));
    addItem(bearbeiten, QStringLiteral("EditPaste"), QStringLiteral("Einfügen"),
            QKeySequence(Qt::CTRL | Qt::Key_V));
    addItem(bearbeiten, QStringLiteral("EditClear"), QStringLiteral("Löschen"), QKeySequence());
    addItem(bearbeiten, QStringLiteral("UntitledMenu6"), QString(), QKeySequence());
    addItem(bearbeiten, QStringLiteral("UntitledMenu5"), QString(), QKeySequence(),
            QAction::ApplicationSpecificRole);
}

void Menü::Untitled3()
{
    addTopMenu(QStringLiteral("UntitledMenu4"), QString());
}

void Menü::addTopMenu(const QString& name, const QString& text)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->setTitle(text);
    menu->menuAction()->setVisible(true);
    menu->menuAction()->setShortcut(QKeySequence());
    addMenu(menu);
}

QAction* Menü::addItem(const QString& menuName, const QString& name, const QString& text,
                       const QKeySequence& shortcut, QAction::MenuRole role)
{
    QMenu* menu = menuNamed(menuName);
    auto* item = new QAction(menu);
    item->setObjectName(name);
    item->setText(text);
    item->setVisible(true);
    item->setShortcut(shortcut);
    // Every role is set, NoRole included: Qt would otherwise guess a role from the text.
    item->setMenuRole(role);
    menu->addAction(item);
    return item;
}

void Menü::addSeparator(const QString& menuName, const QString& name)
{
    QMenu* menu = menuNamed(menuName);
    auto* item = new QAction(menu);
    item->setObjectName(name);
    item->setText(QStringLiteral("-"));
    item->setVisible(true);
    item->setSeparator(true);
    menu->addAction(item);
}

QMenu* Menü::menuNamed(const QString& name) const
{
    return findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

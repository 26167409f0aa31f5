#include "Menue.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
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
    Hilfe();

    // What the editing items can do changes with the focus, with the field's text and
    // selection, and with the clipboard.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* neu) { feldGewechselt(neu); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &Menü::bearbeitenAktualisieren);
    bearbeitenAktualisieren();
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
    // The main window answers it with the list of the loaded export's bookings.
    addItem(ablage, QStringLiteral("FileBuchungen"), QStringLiteral("Buchungen zeigen"),
            QKeySequence());
}

void Menü::Untitled2()
{
    const QString bearbeiten = QStringLiteral("UntitledMenu0");
    addTopMenu(bearbeiten, QStringLiteral("Bearbeiten"));
    // The shortcuts stay the field's own: a text field takes these standard keys before any
    // menu item (Qt asks it first), so a key does its work once, also with the item enabled.
    QAction* undo = addItem(bearbeiten, QStringLiteral("EditUndo"), QStringLiteral("Undo"),
                            QKeySequence(Qt::CTRL | Qt::Key_Z));
    addSeparator(bearbeiten, QStringLiteral("UntitledMenu1"));
    QAction* cut = addItem(bearbeiten, QStringLiteral("EditCut"), QStringLiteral("Ausschneiden"),
                           QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy = addItem(bearbeiten, QStringLiteral("EditCopy"), QStringLiteral("Kopieren"),
                            QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = addItem(bearbeiten, QStringLiteral("EditPaste"), QStringLiteral("Einfügen"),
                             QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* clear =
        addItem(bearbeiten, QStringLiteral("EditClear"), QStringLiteral("Löschen"), QKeySequence());
    connect(undo, &QAction::triggered, this,
            [this] { aufsFeld([](QLineEdit& field) { field.undo(); }); });
    connect(cut, &QAction::triggered, this,
            [this] { aufsFeld([](QLineEdit& field) { field.cut(); }); });
    connect(copy, &QAction::triggered, this,
            [this] { aufsFeld([](QLineEdit& field) { field.copy(); }); });
    connect(paste, &QAction::triggered, this,
            [this] { aufsFeld([](QLineEdit& field) { field.paste(); }); });
    // With a selection, which is when the item is enabled, del() removes just that.
    connect(clear, &QAction::triggered, this,
            [this] { aufsFeld([](QLineEdit& field) { field.del(); }); });
    connect(menuNamed(bearbeiten), &QMenu::aboutToShow, this, &Menü::bearbeitenAktualisieren);
    addItem(bearbeiten, QStringLiteral("UntitledMenu6"), QString(), QKeySequence());
    addItem(bearbeiten, QStringLiteral("UntitledMenu5"), QString(), QKeySequence(),
            QAction::ApplicationSpecificRole);
}

void Menü::Untitled3()
{
    addTopMenu(QStringLiteral("UntitledMenu4"), QString());
}

void Menü::Hilfe()
{
    const QString hilfe = QStringLiteral("HelpMenu");
    addTopMenu(hilfe, QStringLiteral("Hilfe"));
    addItem(hilfe, QStringLiteral("HelpUmbuchar"), QStringLiteral("Umbuchar-Hilfe"),
            QKeySequence(QKeySequence::HelpContents));
    addItem(hilfe, QStringLiteral("HelpAbout"), QStringLiteral("Über Umbuchar"), QKeySequence(),
            QAction::AboutRole);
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

QLineEdit* Menü::feld()
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

void Menü::aufsFeld(const std::function<void(QLineEdit&)>& befehl)
{
    if (QLineEdit* field = feld())
        befehl(*field);
    bearbeitenAktualisieren();
}

void Menü::feldGewechselt(QWidget* neu)
{
    disconnect(m_textGeaendert);
    disconnect(m_auswahlGeaendert);
    if (auto* field = qobject_cast<QLineEdit*>(neu)) {
        m_textGeaendert =
            connect(field, &QLineEdit::textChanged, this, &Menü::bearbeitenAktualisieren);
        m_auswahlGeaendert =
            connect(field, &QLineEdit::selectionChanged, this, &Menü::bearbeitenAktualisieren);
    }
    bearbeitenAktualisieren();
}

void Menü::bearbeitenAktualisieren()
{
    const QLineEdit* field = feld();
    const bool schreibbar = field && !field->isReadOnly();
    // A password field gives nothing away, as Qt's own context menu does.
    const bool auswahl = field && field->hasSelectedText();
    const bool lesbar = auswahl && field->echoMode() == QLineEdit::Normal;
    const auto setze = [this](const char* name, bool enabled) {
        if (auto* item = findChild<QAction*>(QLatin1String(name)))
            item->setEnabled(enabled);
    };
    setze("EditUndo", schreibbar && field->isUndoAvailable());
    setze("EditCut", schreibbar && lesbar);
    setze("EditCopy", lesbar);
    setze("EditPaste",
          schreibbar && !QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    setze("EditClear", schreibbar && auswahl);
}

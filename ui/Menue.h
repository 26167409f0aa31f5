#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>

#include <functional>

class QLineEdit;
class QMainWindow;

// The application's one menu bar: a text-less menu, "Ablage" with the quit item and "Buchungen
// zeigen" (answered by the main window), "Bearbeiten" with the editing items, and a second
// text-less menu. Built once, never rebuilt: the quit
// item runs Qt's quit command, and the editing items act on the text field that has the focus,
// enabled only where they can do something there. Last comes "Hilfe" with the guide and
// "Über Umbuchar" (which macOS shows in the application menu); the main window answers those.
class Menü : public QMenuBar
{
public:
    // The shared instance: the first request makes and builds the bar, every later one gets
    // the same object. It has no parent while no window holds it and lives until the
    // application object goes.
    static Menü* shared();

    // Makes the bar `window`'s menu bar. Elsewhere than on macOS a menu bar belongs to one
    // window, so the window takes the object itself; on macOS the parentless bar already is
    // the menu bar of every window and stays where it is.
    void installOn(QMainWindow& window);
    // Hands the bar back before `window` goes, so it is not deleted with the window.
    void releaseFrom(QMainWindow& window);

private:
    Menü();

    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Hilfe();

    void addTopMenu(const QString& name, const QString& text);
    QAction* addItem(const QString& menuName, const QString& name, const QString& text,
                     const QKeySequence& shortcut, QAction::MenuRole role = QAction::NoRole);
    void addSeparator(const QString& menuName, const QString& name);
    QMenu* menuNamed(const QString& name) const;

    // The text field with the focus, if the focus is in one.
    static QLineEdit* feld();
    void aufsFeld(const std::function<void(QLineEdit&)>& befehl);
    void feldGewechselt(QWidget* neu);
    void bearbeitenAktualisieren();

    QMetaObject::Connection m_textGeaendert;
    QMetaObject::Connection m_auswahlGeaendert;
};

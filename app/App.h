#pragma once

#include <QApplication>
#include <QStringList>

// The application object. All of the program's work happens in the main window's handlers;
// the one event it takes itself is the system's request to open files (a file dropped on the
// Dock icon, "Öffnen mit → Umbuchar" in the Finder), which it passes on to the main window.
class App : public QApplication
{
public:
    App(int& argc, char** argv);

    // The one application object, made at start-up.
    static App* shared();

protected:
    bool event(QEvent* event) override;

private:
    void dateienWeitergeben();

    QStringList m_zuOeffnen;
};

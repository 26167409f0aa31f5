#pragma once

#include <QApplication>

// The application object. It adds nothing to QApplication: all of the program's work
// happens in the main window's handlers.
class App : public QApplication
{
public:
    App(int& argc, char** argv);

    // The one application object, made at start-up.
    static App* shared();
};

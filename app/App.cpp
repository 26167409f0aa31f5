#include "App.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

App* App::shared()
{
    return dynamic_cast<App*>(QCoreApplication::instance());
}

#include "App.h"

#include "Fenster1.h"

#include <QFileOpenEvent>
#include <QTimer>

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
}

App* App::shared()
{
    return dynamic_cast<App*>(QCoreApplication::instance());
}

bool App::event(QEvent* event)
{
    const QString datei =
        event->type() == QEvent::FileOpen ? static_cast<QFileOpenEvent*>(event)->file() : QString();
    if (datei.isEmpty())
        return QApplication::event(event);
    // The system asks once per file, one request right after the other, for all the files
    // the user dropped or opened together. Gathered until the event loop comes round again,
    // they reach the window together, as a drop on the window does, and several of them are
    // told apart from one.
    if (m_zuOeffnen.isEmpty())
        QTimer::singleShot(0, this, &App::dateienWeitergeben);
    m_zuOeffnen.append(datei);
    return true;
}

void App::dateienWeitergeben()
{
    const QStringList dateien = std::exchange(m_zuOeffnen, {});
    // Opened from the Finder before the main window is up, the window is made here; start-up
    // then finds it in place.
    Fenster1::shared()->dateienOeffnen(dateien);
}

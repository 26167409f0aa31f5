#include "Startup.h"

#include "App.h"
#include "Fenster1.h"
#include "GermanTranslations.h"
#include "Menue.h"
#include "QuitSignals.h"

#include <QTimer>

void starte(App& app)
{
    app.setApplicationVersion(QStringLiteral("1.0.0"));
    loadGermanTranslations(app);
    quitOnSignals(app);
    // The menu bar exists before any window; the main window takes the same object.
    Menü::shared();
    // The main window opens once the platform has finished starting, from the event loop.
    QTimer::singleShot(0, &app, [] { Fenster1::shared(); });
}

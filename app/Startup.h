#pragma once

class App;

// What start-up does once the file types are registered and the application object is
// made: the version, German texts, quitting on SIGTERM, SIGINT and SIGHUP, the menu bar, and,
// once the event loop runs, the main window. The caller then runs the event loop.
void starte(App& app);

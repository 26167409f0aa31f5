#pragma once

class QCoreApplication;

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a terminal) ask the program to end
// the way "Beenden" does: a send in progress stops first, the user reads how far it got, and
// then the program ends with 0; outside a send it simply ends. A second signal ends the
// program at once, and a booking script still running is ended even then.
//
// The handler only writes the signal's number into a socket, the one thing a signal handler
// may safely do here; the event loop reads it and does the rest.
void quitOnSignals(QCoreApplication& app);

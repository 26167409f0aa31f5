#pragma once

#include <QString>

// What Umbuchar remembers from one month to the next: the account name of the last send that
// handed something over, and the folder of the last file chosen. On macOS they live in the
// application's user defaults (org.umbuchar.Umbuchar); elsewhere, and on macOS too when the
// data folder is not the usual one, in "einstellungen.ini" inside the data folder, so that
// whoever moves the data folder (a test, above all) moves these with it.
QString gemerkterKontoname();
void merkeKontoname(const QString& kontoname);

QString gemerkterOrdner();
void merkeOrdner(const QString& ordner);

#include "buchungViaTZ2.h"

#include "ScriptLocation.h"
#include "ScriptRun.h"

#include <QCoreApplication>

void buchungViaTZ2(const QStringList& werte, Laufsteuerung* steuerung)
{
    runBookingScript(locateBookingScript(QCoreApplication::applicationFilePath()), werte, steuerung);
}

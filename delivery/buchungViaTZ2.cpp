#include "buchungViaTZ2.h"

#include "ExecutablePath.h"
#include "ScriptLocation.h"
#include "ScriptRun.h"

void buchungViaTZ2(const QStringList& werte, Laufsteuerung* steuerung)
{
    runBookingScript(locateBookingScript(executablePath()), werte, steuerung);
}

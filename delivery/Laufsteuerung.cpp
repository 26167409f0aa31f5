#include "Laufsteuerung.h"

void Laufsteuerung::stoppen()
{
    if (m_gestoppt)
        return;
    m_gestoppt = true;
    emit stoppAngefordert();
}

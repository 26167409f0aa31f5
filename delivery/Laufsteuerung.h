#pragma once

#include <QObject>

// Lets the user stop the booking run in progress. One control serves one send: once stopped
// it stays stopped, so the script runs still to come are not started either.
class Laufsteuerung : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends the running script (terminate, then kill), if any. Calling it again does nothing.
    void stoppen();
    bool gestoppt() const { return m_gestoppt; }

signals:
    void stoppAngefordert();

private:
    bool m_gestoppt = false;
};

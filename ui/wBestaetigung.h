#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;

// "Script ausgeführt": tells the user that a send has run to its end. OK is the default
// button, so Return closes the window as a click on OK does. A closed window is deleted; the
// next send gets a new one.
class wBestaetigung : public QDialog
{
    Q_OBJECT

public:
    // The open confirmation window, or a new one when none is open.
    static wBestaetigung* shared();

    QLabel* StaticText1() const;
    QPushButton* pbOK() const;

    void pbOK_Action();

protected:
    // OK is the default button but not a cancel button, so Escape does not close the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    wBestaetigung();

    void Layout();
    void erzeugeSteuerelemente();
};

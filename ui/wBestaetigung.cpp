#include "wBestaetigung.h"

#include "Points.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<wBestaetigung> openWindow;

} // namespace

wBestaetigung* wBestaetigung::shared()
{
    if (!openWindow)
        openWindow = new wBestaetigung;
    return openWindow;
}

wBestaetigung::wBestaetigung()
{
    Layout();
    erzeugeSteuerelemente();
}

void wBestaetigung::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bestätigung"));
    // An ordinary window with minimize and zoom buttons, not a dialog frame; QDialog is its
    // base for the default button and for showing it modally.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    resize(inPixels(QSize(302, 133)));
    setMinimumSize(inPixels(QSize(64, 64)));
    setMaximumSize(inPixels(QSize(32000, 32000)));
}

void wBestaetigung::erzeugeSteuerelemente()
{
    // No layout manager: both controls keep their place and size, measured from the top
    // left corner, however the window is resized.
    auto* text = new QLabel(QStringLiteral("Script ausgeführt"), this);
    text->setObjectName(QStringLiteral("StaticText1"));
    text->setGeometry(inPixels(QRect(60, 19, 182, 30)));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("pbOK"));
    ok->setGeometry(inPixels(QRect(116, 72, 69, 20)));
    ok->setFont(QFont(QStringLiteral("Geneva"), 10));
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, &wBestaetigung::pbOK_Action);
}

QLabel* wBestaetigung::StaticText1() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText1"));
}

QPushButton* wBestaetigung::pbOK() const
{
    return findChild<QPushButton*>(QStringLiteral("pbOK"));
}

void wBestaetigung::keyPressEvent(QKeyEvent* event)
{
    // QDialog takes Escape (and ⌘. on macOS) as a cancel and closes; this window has no cancel.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wBestaetigung::pbOK_Action()
{
    close();
}

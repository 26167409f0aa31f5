/*
 * Converts layout sizes in points into device-independent pixels, using the primary screen's
 * vertical logical resolution.
 */
#include "Points.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

qreal pixelsPerPoint()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the factor is 1. At 96 dpi it is 96 / 72 ≈ 1.333, so 12 points become 16
    // pixels.
    return screen ? screen->logicalDotsPerInchY() / 72.0 : 1.0;
}

} // namespace

int inPixels(int points)
{
    return qRound(points * pixelsPerPoint());
}

QSize inPixels(QSize points)
{
    return {inPixels(points.width()), inPixels(points.height())};
}

QRect inPixels(QRect points)
{
    // Each of the four values is rounded on its own, so the right or bottom edge can be one pixel
    // off from converting x + width together.
    return {inPixels(points.topLeft().x()), inPixels(points.topLeft().y()),
            inPixels(points.width()), inPixels(points.height())};
}

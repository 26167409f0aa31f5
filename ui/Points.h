#pragma once

#include <QRect>
#include <QSize>

// The windows are laid out in points, the unit of macOS. Qt places widgets in device-
// independent pixels, which are points on macOS (72 dpi) but three quarters of a point
// where the logical resolution is 96 dpi. Font sizes in points are converted by Qt itself,
// so converting the layout the same way keeps text and controls in proportion everywhere.
int inPixels(int points);
QSize inPixels(QSize points);
QRect inPixels(QRect points);

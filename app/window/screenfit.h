// Where a window of the program opens: whole on the screen, frame and title bar included.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qm {

// The room a window manager's frame takes around a window: borders and a title bar.
inline constexpr int kFrameSides = 8;
inline constexpr int kFrameTop = 32;

// A window of `wanted` size (smaller where the screen is smaller) centred on `centre`, moved as
// little as needed to lie, with its frame, within `available` (a screen's available area).
QRect FitOnScreen(QSize wanted, QPoint centre, const QRect& available);

}  // namespace qm

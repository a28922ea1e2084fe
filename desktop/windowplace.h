// Where the main window was when it last closed, kept in the settings store under the settings
// key's "Window" subkey, and where it goes at start-up.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace qm::desktop {

// The saved place; none when nothing is saved or a value is no number.
std::optional<QRect> ReadWindowPlace();
// False when the store refused it.
bool SaveWindowPlace(const QRect& place);

// The saved place, its size kept within the window's minimum and maximum, when enough of it lies
// on one of the screens to see and grab it (a screen unplugged since then hides no window); none:
// the window goes to the centre.
std::optional<QRect> PlaceOnScreens(const QRect& saved, const QSize& minimum, const QSize& maximum,
                                    const QList<QRect>& screens);

}  // namespace qm::desktop

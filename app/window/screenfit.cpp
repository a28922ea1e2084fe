#include "screenfit.h"

#include <algorithm>

namespace qm {

QRect FitOnScreen(QSize wanted, QPoint centre, const QRect& available) {
  // The area the window itself may take, without its frame.
  const QRect room = available.adjusted(kFrameSides, kFrameTop, -kFrameSides, -kFrameSides);
  const QSize size = wanted.boundedTo(room.size()).expandedTo(QSize(1, 1));
  QRect placed(QPoint(), size);
  placed.moveCenter(centre);
  placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - size.width() + 1));
  placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - size.height() + 1));
  return placed;
}

}  // namespace qm

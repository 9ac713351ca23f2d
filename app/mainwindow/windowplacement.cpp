/*
 * Works out where a window frame goes within the room of a screen, or that it has to be maximised.
 */
#include "app/mainwindow/windowplacement.h"

#include <algorithm>

WindowPlacement WindowPlacement::inside(const QRect &frame, const QRect &available) {
  WindowPlacement placement;
  if (frame.width() > available.width() || frame.height() > available.height()) {
    placement.topLeft = available.topLeft();
    placement.maximize = true;
    return placement;
  }
  // QRect::right() is left + width - 1, hence the + 1: in a room 1920 wide, a frame of 800 stored
  // at x = 1500 moves to 1120. The size test above keeps the upper limit from falling below the
  // lower, which std::clamp requires.
  placement.topLeft.setX(std::clamp(frame.x(), available.left(), available.right() + 1 - frame.width()));
  placement.topLeft.setY(std::clamp(frame.y(), available.top(), available.bottom() + 1 - frame.height()));
  return placement;
}

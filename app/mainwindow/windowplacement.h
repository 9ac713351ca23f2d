#pragma once

#include <QPoint>
#include <QRect>

// Where a restored window goes on its screen: moved inside the available room when it fits there, else
// maximised (a size stored on a larger screen would leave the status line off this one).
struct WindowPlacement {
  QPoint topLeft;
  bool maximize = false;

  // `frame` is the window with its frame, `available` the screen's room without its panels.
  static WindowPlacement inside(const QRect &frame, const QRect &available);
};

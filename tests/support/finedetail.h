#pragma once

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QRect>

// How many logical pixels inside `logical` show detail finer than themselves on a ratio-2 picture: their
// four device pixels are not all alike. A picture drawn at one pixel per logical pixel and stretched onto
// the screen has none; one drawn at the screen's resolution has them along its edges.
inline int pixelsWithFineDetail(const QImage &picture, const QRect &logical) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const auto differ = [](QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))}) > 24;
  };
  int count = 0;
  for (int y = logical.top(); y <= logical.bottom(); ++y) {
    for (int x = logical.left(); x <= logical.right(); ++x) {
      if (2 * x + 1 >= image.width() || 2 * y + 1 >= image.height() || x < 0 || y < 0)
        continue;
      const QRgb first = image.pixel(2 * x, 2 * y);
      if (differ(first, image.pixel(2 * x + 1, 2 * y)) || differ(first, image.pixel(2 * x, 2 * y + 1)) ||
          differ(first, image.pixel(2 * x + 1, 2 * y + 1)))
        ++count;
    }
  }
  return count;
}

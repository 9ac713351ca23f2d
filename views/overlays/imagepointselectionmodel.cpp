/*
 * Holds one picked point and reports a change of its position or moving flag after clamping.
 */
#include "views/overlays/imagepointselectionmodel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSamePoint = 1e-12;

double clampUnit(double value) {
  return std::max(0.0, std::min(value, 1.0));
}

} // namespace

ImagePointSelectionModel::ImagePointSelectionModel(QObject *parent) : QObject(parent) {}

void ImagePointSelectionModel::setPoint(QPointF point, bool moving) {
  // A point computed from an empty layer has no place on the photo.
  if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
    return;
  const double x = clampUnit(point.x());
  const double y = clampUnit(point.y());
  // Compared after clamping, so dragging on from x = 1.2 to 1.5 at the same y stays at 1 and
  // reports nothing.
  if (std::abs(x - m_point.x()) <= kSamePoint && std::abs(y - m_point.y()) <= kSamePoint &&
      moving == m_moving)
    return;
  m_moving = moving;
  m_point = QPointF(x, y);
  emit pointSelected(m_point, m_moving);
}

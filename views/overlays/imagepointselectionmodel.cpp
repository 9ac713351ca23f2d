#include "views/overlays/imagepointselectionmodel.h"

#include <algorithm>
#include <cmath>

ImagePointSelectionModel::ImagePointSelectionModel(QObject *parent) : QObject(parent) {}

void ImagePointSelectionModel::setPoint(QPointF point, bool moving) {
  const QPointF limited(std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0));
  if (std::abs(limited.x() - m_point.x()) <= 1e-12 && std::abs(limited.y() - m_point.y()) <= 1e-12 &&
      moving == m_moving)
    return;
  m_point = limited;
  m_moving = moving;
  emit pointSelected(m_point, m_moving);
}

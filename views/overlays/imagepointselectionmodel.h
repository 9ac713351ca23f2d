#pragma once

#include <QObject>
#include <QPointF>

// One point picked on the photo, in normalised coordinates with the origin at the bottom-left corner:
// x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top). Both always lie within [0, 1].
class ImagePointSelectionModel : public QObject {
  Q_OBJECT

public:
  explicit ImagePointSelectionModel(QObject *parent = nullptr);

  QPointF point() const { return m_point; }

signals:
  // The point or the moving flag changed; moving is false for the report that ends a press.
  void pointSelected(QPointF point, bool moving);

public slots:
  // Clamped into the unit square; a change smaller than 1e-12 with the same flag is no change.
  void setPoint(QPointF point, bool moving);

private:
  QPointF m_point = QPointF(0.0, 0.0);
  bool m_moving = false;
};

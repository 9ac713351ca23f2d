#pragma once

#include <QObject>
#include <QPointF>

// The point picked on the photo, 0..1 both ways with the origin at the bottom left.
class ImagePointSelectionModel : public QObject {
  Q_OBJECT

public:
  explicit ImagePointSelectionModel(QObject *parent = nullptr);

  QPointF point() const { return m_point; }
  bool moving() const { return m_moving; }

public slots:
  void setPoint(QPointF point, bool moving);

signals:
  void pointSelected(QPointF point, bool moving);

private:
  QPointF m_point;
  bool m_moving = false;
};

#pragma once

#include <QGraphicsItemGroup>
#include <QList>
#include <QMetaObject>
#include <QTimer>

class QGraphicsLineItem;
class QPropertyAnimation;
class SplitViewSlider;
class SplitViewModel;

// The split line with its round drag handle. Follows the model through its signals and writes drags
// and clicks back into it; a click sweeps the split across in one second.
class SplitViewSlider : public QGraphicsItemGroup {
public:
  // The return to the corrected photo after a click at the left edge.
  static constexpr int kReturnDelayMs = 2500;
  static constexpr int kSweepMs = 1000;

  SplitViewSlider(SplitViewModel *model, QGraphicsItem *parent);
  ~SplitViewSlider() override;

  bool isDragged() const { return m_dragged; }
  QGraphicsLineItem *line() const { return m_line; }
  QGraphicsPixmapItem *handle() const { return m_handle; }
  QPropertyAnimation *animation() const { return m_animation; }
  QTimer *returnTimer() { return &m_returnTimer; }

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
  void placeAt(double pos);
  void placeHandle();
  void animateTo(double target);

  SplitViewModel *m_model;
  QGraphicsLineItem *m_line;
  QGraphicsPixmapItem *m_handle;
  QPropertyAnimation *m_animation;
  QTimer m_returnTimer;
  bool m_dragged = false;
  QList<QMetaObject::Connection> m_connections;
};

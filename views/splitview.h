#pragma once

#include <QGraphicsObject>
#include <QRectF>

class ItemClipper;
class SplitViewModel;
class SplitViewSlider;

// The original photo left of the split line and the corrected photo right of it, each through its own
// clipper, with the slider that moves the line. The photo items belong to the view, not to this item.
class SplitView : public QGraphicsObject {
  Q_OBJECT

public:
  explicit SplitView(QGraphicsItem *parent = nullptr);
  ~SplitView() override;

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  void setItems(QGraphicsItem *before, QGraphicsItem *after);
  void setSplitRect(const QRectF &rect);
  void setHasSplit(bool hasSplit);
  void setZoom(double zoom);
  SplitViewModel *model() const { return m_model; }
  void centerSplitter();
  void resetSplitter();
  bool isSliderDragging() const;

  ItemClipper *leftClipper() const { return m_leftClipper; }
  ItemClipper *rightClipper() const { return m_rightClipper; }
  SplitViewSlider *slider() const { return m_slider; }

signals:
  void splitterPositionChanged(double pos);

private:
  void placeClippers(double pos);
  void releaseChildren(ItemClipper *clipper);

  SplitViewModel *m_model;
  ItemClipper *m_leftClipper;
  ItemClipper *m_rightClipper;
  SplitViewSlider *m_slider;
};

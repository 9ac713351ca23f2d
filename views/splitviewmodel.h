#pragma once

#include <QObject>
#include <QRectF>

// The state of a before/after split: where the splitter stands (in the split item's coordinates), the
// rectangle that is split, whether the split is shown and the view's zoom. Setters compare fuzzily and
// signal only a real change.
class SplitViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double splitterPos READ splitterPos WRITE setSplitterPos NOTIFY requestPosChange)

public:
  explicit SplitViewModel(QObject *parent = nullptr);

  double splitterPos() const { return m_splitterPos; }
  QRectF splitRect() const { return m_splitRect; }
  bool hasSplit() const { return m_hasSplit; }
  double zoom() const { return m_zoom; }

signals:
  void requestPosChange(double postion);
  void requestRectChange(QRectF rect);
  void requestHasSplitChange(bool hasSplit);
  void requestZoomChange(double zoom);

public slots:
  void setSplitterPos(double newPos);
  // A new rectangle keeps the splitter at the same fraction of the width; the first one puts it just
  // left of the rectangle, so that the whole area shows the corrected photo.
  void setSplitRect(QRectF rect);
  void setHasSplit(bool hasSplit);
  void setZoom(double zoom);

private:
  double m_splitterPos = -1.0;
  QRectF m_splitRect;
  bool m_hasSplit = true;
  double m_zoom = 1.0;
};

#pragma once

#include <memory>

#include <QWidget>

class Histogram;
class QVTLPlatform;
struct CropFrame;

namespace Ui {
class HistogramWidget;
}

// The collapsible histogram panel with the blacks and whites clipping switches over its corners. It draws
// what its owner asks it to fetch; it follows no image by itself.
class HistogramWidget : public QWidget {
  Q_OBJECT

public:
  explicit HistogramWidget(QWidget *parent = nullptr);
  ~HistogramWidget() override;

  void updateHistogram(QVTLPlatform *platform, bool original, CropFrame *region);
  void clearHistogram();
  // Each box that changes emits changed, as a click would.
  void setClipping(bool whites, bool blacks);
  Histogram *histogram() const;

signals:
  // The whites box, then the blacks box.
  void changed(bool whites, bool blacks);

private slots:
  void clippingChanged();

private:
  std::unique_ptr<Ui::HistogramWidget> m_ui;
};

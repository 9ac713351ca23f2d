#pragma once

#include <QVector>
#include <QWidget>

class QCheckBox;
class QVTLPlatform;
struct CropFrame;

// The histogram of the shown photo with the two clipping switches.
class HistogramWidget : public QWidget {
  Q_OBJECT

public:
  explicit HistogramWidget(QWidget *parent = nullptr);

  void clearHistogram();
  // Sets the two check boxes without emitting changed.
  void setClipping(bool whites, bool blacks);
  void updateHistogram(QVTLPlatform *platform, bool original, CropFrame *cropFrame);
  bool whitesClipping() const;
  bool blacksClipping() const;

signals:
  void changed(bool whites, bool blacks);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QCheckBox *m_whites = nullptr;
  QCheckBox *m_blacks = nullptr;
  QVector<int> m_bins;
};

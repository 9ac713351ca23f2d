/*
 * Fetches four planes of 256 bins from a platform and paints them as half-transparent filled
 * curves over each other. setPlatform() and clear() change only m_bins and ask for a repaint;
 * paintEvent() reads the bins and never touches the platform.
 */
#include "views/histogram.h"

#include <cstring>

#include <QPainter>
#include <QPolygonF>

#include "document/qvtlplatform.h"
#include "ui_histogram.h"

Histogram::Histogram(QWidget *parent) : QFrame(parent), m_ui(std::make_unique<Ui::Histogram>()) {
  m_ui->setupUi(this);
}

Histogram::~Histogram() = default;

void Histogram::setPlatform(QVTLPlatform *platform, bool original, const CropFrame *region) {
  if (platform == nullptr)
    return;
  // A local buffer keeps whatever a failed fetch may have written out of m_bins.
  std::uint8_t fetched[4][256];
  if (platform->histograms(fetched, region, original) == 0)
    std::memcpy(m_bins, fetched, sizeof m_bins);
  else
    // The previous photo's curves must not stand for a photo that is still loading.
    std::memset(m_bins, 0, sizeof m_bins);
  update();
}

void Histogram::clear() {
  std::memset(m_bins, 0, sizeof m_bins);
  update();
}

void Histogram::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect r = rect();
  painter.setBrush(QColor(61, 61, 61));
  painter.drawRect(r.left(), r.top(), r.right(), r.bottom());
  // At 256 pixels or more, each bin gets a column of its own.
  if (r.width() <= 255) {
    painter.setPen(QColor(117, 117, 117));
    painter.drawText(r, Qt::AlignCenter, tr("Invalid histogram data."));
    return;
  }
  static const QColor colours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 255, 255)};
  const float width = static_cast<float>(r.width());
  const float rowScale = static_cast<float>(r.height()) / 255.0f;
  for (int plane = 0; plane < 4; ++plane) {
    QPolygonF area;
    area.reserve(258);
    area << QPointF(r.right(), r.bottom()) << QPointF(r.left(), r.bottom());
    for (int i = 0; i < 256; ++i) {
      // In a widget 512 wide and starting at 0, bin 128 lands at x = 256. A value of 255 reaches
      // the top edge and 0 the bottom, since y grows downwards.
      const int x = static_cast<int>(width * static_cast<float>(i) / 256.0f + static_cast<float>(r.left()));
      const int y = static_cast<int>(static_cast<float>(255 - m_bins[plane][i]) * rowScale +
                                     static_cast<float>(r.top()));
      area << QPointF(x, y);
    }
    QColor fill = colours[plane];
    fill.setAlpha(127);
    painter.setPen(colours[plane]);
    painter.setBrush(fill);
    painter.drawPolygon(area, Qt::OddEvenFill);
  }
}

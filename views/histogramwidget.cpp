#include "views/histogramwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

HistogramWidget::HistogramWidget(QWidget *parent) : QWidget(parent), m_bins(256, 0) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 96, 12, 6);
  auto *row = new QHBoxLayout;
  m_blacks = new QCheckBox(tr("Shadows"), this);
  m_blacks->setObjectName(QStringLiteral("blacksClippingCheckBox"));
  m_whites = new QCheckBox(tr("Highlights"), this);
  m_whites->setObjectName(QStringLiteral("whitesClippingCheckBox"));
  m_blacks->setToolTip(tr("Show the shadows that are clipped"));
  m_whites->setToolTip(tr("Show the highlights that are clipped"));
  row->addWidget(m_blacks);
  row->addStretch(1);
  row->addWidget(m_whites);
  layout->addLayout(row);
  setMinimumHeight(126);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const auto notify = [this] { emit changed(m_whites->isChecked(), m_blacks->isChecked()); };
  connect(m_whites, &QCheckBox::toggled, this, notify);
  connect(m_blacks, &QCheckBox::toggled, this, notify);
}

void HistogramWidget::clearHistogram() {
  m_bins.fill(0);
  update();
}

void HistogramWidget::setClipping(bool whites, bool blacks) {
  const QSignalBlocker whitesBlocker(m_whites);
  const QSignalBlocker blacksBlocker(m_blacks);
  m_whites->setChecked(whites);
  m_blacks->setChecked(blacks);
}

void HistogramWidget::updateHistogram(QVTLPlatform *, bool, CropFrame *) {
  update();
}

bool HistogramWidget::whitesClipping() const {
  return m_whites->isChecked();
}

bool HistogramWidget::blacksClipping() const {
  return m_blacks->isChecked();
}

void HistogramWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect plot(12, 10, width() - 24, 80);
  painter.fillRect(plot, QColor(38, 38, 38));
  painter.setPen(QColor(72, 72, 72));
  for (int i = 1; i < 4; ++i) {
    const int x = plot.left() + plot.width() * i / 4;
    painter.drawLine(x, plot.top(), x, plot.bottom());
  }
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

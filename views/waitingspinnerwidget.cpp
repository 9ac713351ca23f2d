/*
 * Paints a ring of rotated bars whose brightness trails off behind a moving leader, with a caption
 * below. The timer calls rotate(), which advances m_currentCounter and requests a repaint;
 * paintEvent() turns the counter into each bar's distance from the leader, and lineColor() turns
 * that distance into an opacity. Setters that change geometry or text recompute the fixed size,
 * and the speed setter recomputes the timer interval.
 */
#include "views/waitingspinnerwidget.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent,
                                           bool disableParentWhenSpinning)
    : QWidget(parent), m_timer(new QTimer(this)), m_centerOnParent(centerOnParent),
      m_disableParentWhenSpinning(disableParentWhenSpinning) {
  connect(m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
  updateSize();
  updateTimer();
  hide();
}

void WaitingSpinnerWidget::setTextFont(const QFont &font) {
  m_textFont = font;
  updateSize();
}

void WaitingSpinnerWidget::setText(const QString &text) {
  m_text = text;
  updateSize();
}

void WaitingSpinnerWidget::setInnerRadius(int radius) {
  m_innerRadius = radius;
  updateSize();
}

void WaitingSpinnerWidget::setLineLength(int length) {
  m_lineLength = length;
  updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int width) {
  m_lineWidth = width;
  updateSize();
}

void WaitingSpinnerWidget::setRevolutionsPerSecond(double revolutions) {
  m_revolutionsPerSecond = revolutions;
  updateTimer();
}

void WaitingSpinnerWidget::updateTimer() {
  // The guard avoids a division by zero and leaves the previous interval in place. With the
  // defaults, 20 lines at about 1.57 turns per second give 1000 / 31.4, truncated to 31 ms per
  // step.
  if (m_numberOfLines > 0 && m_revolutionsPerSecond > 0.0)
    m_timer->setInterval(static_cast<int>(1000.0 / (m_numberOfLines * m_revolutionsPerSecond)));
}

void WaitingSpinnerWidget::updateSize() {
  const int diameter = 2 * radius();
  const QRect caption = QFontMetrics(m_textFont).boundingRect(m_text);
  setFixedSize(std::max(diameter, caption.width()), diameter + caption.height());
}

void WaitingSpinnerWidget::updatePosition() {
  if (parentWidget() != nullptr && m_centerOnParent)
    move(parentWidget()->width() / 2 - width() / 2, parentWidget()->height() / 2 - height() / 2);
}

void WaitingSpinnerWidget::start() {
  updatePosition();
  m_spinning = true;
  show();
  raise();
  if (parentWidget() != nullptr && m_disableParentWhenSpinning)
    parentWidget()->setEnabled(false);
  // Starting again while the timer runs leaves the trail where it is instead of jumping back to
  // the first line.
  if (!m_timer->isActive()) {
    m_timer->start();
    m_currentCounter = 0;
  }
}

void WaitingSpinnerWidget::stop() {
  m_spinning = false;
  hide();
  if (parentWidget() != nullptr && m_disableParentWhenSpinning)
    parentWidget()->setEnabled(true);
  if (m_timer->isActive()) {
    m_timer->stop();
    m_currentCounter = 0;
  }
}

void WaitingSpinnerWidget::rotate() {
  ++m_currentCounter;
  if (m_currentCounter >= m_numberOfLines)
    m_currentCounter = 0;
  update();
}

QColor WaitingSpinnerWidget::lineColor(int distance) const {
  QColor color = m_color;
  if (distance == 0)
    return color;
  const double minAlpha = m_minimumTrailOpacity / 100.0;
  const int threshold = static_cast<int>(std::ceil((m_numberOfLines - 1) * m_trailFadePercentage / 100.0));
  if (distance > threshold) {
    color.setAlphaF(minAlpha);
    return color;
  }
  // Dividing by threshold + 1 keeps the last fading line just above the minimum. For an opaque
  // colour with the defaults, distance 1 gives about 0.94 and distance 16 about 0.09, against a
  // minimum of about 0.03.
  const double alpha = color.alphaF() - (color.alphaF() - minAlpha) / (threshold + 1) * distance;
  color.setAlphaF(std::min(1.0, std::max(0.0, alpha)));
  return color;
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *) {
  // Centring again on each paint lets a spinning widget follow a parent that was resized.
  updatePosition();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::transparent);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (m_currentCounter >= m_numberOfLines)
    m_currentCounter = 0;

  painter.save();
  painter.setPen(m_textColor);
  painter.setFont(m_textFont);
  // Shifting the whole rectangle down by one radius centres the text in the strip under the ring:
  // with radius 20 and a caption 14 high, the centre moves from 27 to 47, the middle of 40 to 54.
  painter.translate(0, radius());
  painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, m_text);
  painter.restore();

  painter.setPen(Qt::NoPen);
  for (int i = 0; i < m_numberOfLines; ++i) {
    painter.save();
    painter.translate(width() * 0.5, radius());
    painter.rotate(360.0 * i / m_numberOfLines);
    painter.translate(m_innerRadius, 0);
    int distance = m_currentCounter - i;
    if (distance < 0)
      distance += m_numberOfLines;
    painter.setBrush(lineColor(distance));
    painter.drawRoundedRect(QRectF(0, -(m_lineWidth / 2.0), m_lineLength, m_lineWidth), m_roundness,
                            m_roundness, Qt::RelativeSize);
    painter.restore();
  }
}

#include "panels/strength/floatingwidget.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

FloatingWidget::FloatingWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("floatingWidget"));
  setAttribute(Qt::WA_StyledBackground);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  m_uberSlider = new QSlider(Qt::Horizontal, this);
  m_uberSlider->setRange(0, 200);
  m_uberSlider->setValue(100);
  m_looksSlider = new QSlider(Qt::Horizontal, this);
  m_looksSlider->setRange(0, 100);
  layout->addWidget(m_uberSlider);
  layout->addWidget(m_looksSlider);
  connect(m_uberSlider, &QSlider::valueChanged, this,
          [this](int v) { emit uberChanged(v, m_uberSlider->isSliderDown()); });
  connect(m_looksSlider, &QSlider::valueChanged, this,
          [this](int v) { emit looksChanged(v, m_looksSlider->isSliderDown()); });
  setFixedSize(220, 88);
  hide();
}

void FloatingWidget::setUberStrength(int value) {
  const QSignalBlocker blocker(m_uberSlider);
  m_uberSlider->setValue(value);
}

void FloatingWidget::setLooksStrength(int value) {
  const QSignalBlocker blocker(m_looksSlider);
  m_looksSlider->setValue(value);
}

void FloatingWidget::setLooksStrengthVisible(bool visible) {
  m_looksSlider->setVisible(visible);
  setFixedHeight(visible ? 88 : 44);
}

int FloatingWidget::uberStrength() const {
  return m_uberSlider->value();
}

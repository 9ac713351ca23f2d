#include "panels/strength/strengthwidget.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

StrengthWidget::StrengthWidget(QWidget *parent) : GenericToolWidget(tr("STRENGTH"), parent) {
  auto *row = new QHBoxLayout;
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setObjectName(QStringLiteral("strengthSlider"));
  m_slider->setRange(0, 200);
  m_slider->setValue(100);
  m_spinBox = new QSpinBox(this);
  m_spinBox->setObjectName(QStringLiteral("strengthSpinBox"));
  m_spinBox->setRange(0, 200);
  m_spinBox->setValue(100);
  row->addWidget(m_slider, 1);
  row->addWidget(m_spinBox);
  bodyLayout()->addLayout(row);
  connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->setValue(v);
    emit valueChanged(v, m_slider->isSliderDown());
  });
  connect(m_slider, &QSlider::sliderReleased, this, [this] { emit valueChanged(m_slider->value(), false); });
  connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(v);
    emit valueChanged(v, false);
  });
}

int StrengthWidget::value() const {
  return m_slider->value();
}

void StrengthWidget::setValue(int value) {
  const QSignalBlocker sliderBlocker(m_slider);
  const QSignalBlocker spinBlocker(m_spinBox);
  m_slider->setValue(value);
  m_spinBox->setValue(value);
}
